#pragma once
// A synthesised sound: what the recipes produce and what a mixer plays.
#include <string>
#include <vector>

namespace Tindra::Art {

struct AudioClip
{
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples; // mono, -1..1

    double Seconds() const { return sampleRate > 0 ? double(samples.size()) / sampleRate : 0.0; }
};

} // namespace Tindra::Art
