#pragma once
// Checked reading of the effects' designer files. Every value is checked for its type and range; the
// first problem found is kept with its path in the file ("figures.animations[2].duration") and later
// checks only run while none was found, so the message names exactly what to mend.
#include "host/Math.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace Tindra::Common::Design {

struct Reader
{
    using json = nlohmann::json;

    std::string problem;

    bool Ok() const { return problem.empty(); }
    void Fail(const std::string& path, const std::string& what)
    {
        if (Ok())
            problem = path + ": " + what;
    }

    // The root object of a designer text, or null (with the problem set) when it is not one.
    static std::optional<json> ParseObject(std::string_view text, Reader& reader)
    {
        json root = json::parse(text.begin(), text.end(), nullptr, false);
        if (root.is_discarded() || !root.is_object()) {
            reader.Fail("file", "not a JSON object");
            return std::nullopt;
        }
        return root;
    }

    const json* Member(const json& object, const char* key, const std::string& path, bool required)
    {
        if (!object.is_object()) {
            Fail(path, "not an object");
            return nullptr;
        }
        const auto it = object.find(key);
        if (it == object.end()) {
            if (required)
                Fail(path + "." + key, "missing");
            return nullptr;
        }
        return &*it;
    }

    float Number(const json& value, const std::string& path)
    {
        if (!value.is_number()) {
            Fail(path, "not a number");
            return 0;
        }
        const double v = value.get<double>();
        if (!std::isfinite(v) || std::abs(v) > 1e6) {
            Fail(path, "out of range");
            return 0;
        }
        return float(v);
    }

    float Number(const json& value, const std::string& path, float min, float max)
    {
        const float v = Number(value, path);
        if (Ok() && (v < min || v > max))
            Fail(path, "not from " + Format(min) + " to " + Format(max));
        return v;
    }

    int Integer(const json& value, const std::string& path, int min, int max)
    {
        if (!value.is_number_integer() || value.get<long long>() < min || value.get<long long>() > max) {
            Fail(path, "not a whole number from " + std::to_string(min) + " to " + std::to_string(max));
            return min;
        }
        return int(value.get<long long>());
    }

    std::string Text(const json& value, const std::string& path)
    {
        if (!value.is_string()) {
            Fail(path, "not a text");
            return {};
        }
        return value.get<std::string>();
    }

    // [x, y] or [x, y, z]; z is 0 when absent.
    Host::Vec3 Vector(const json& value, const std::string& path, size_t minSize, size_t maxSize)
    {
        if (!value.is_array() || value.size() < minSize || value.size() > maxSize) {
            Fail(path, "not an array of " + std::to_string(minSize) + " to " + std::to_string(maxSize) + " numbers");
            return {};
        }
        float v[3] = {0, 0, 0};
        for (size_t i = 0; i < value.size(); ++i)
            v[i] = Number(value[i], path + "[" + std::to_string(i) + "]");
        return {v[0], v[1], v[2]};
    }

  private:
    static std::string Format(float v)
    {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.')
            s.pop_back();
        return s;
    }
};

} // namespace Tindra::Common::Design
