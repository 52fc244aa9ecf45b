// Runs a fuzz target over files named on the command line, or over stdin when none is given, so the
// targets build and run without libFuzzer; with clang they link against -fsanitize=fuzzer instead.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv)
{
    auto runOne = [](std::istream& in) {
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    };
    if (argc < 2) {
        runOne(std::cin);
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        if (!file) {
            std::cerr << "cannot open " << argv[i] << "\n";
            return 1;
        }
        runOne(file);
    }
    return 0;
}
