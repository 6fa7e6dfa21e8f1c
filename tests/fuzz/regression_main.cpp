// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Runs a fuzz target over files, without a fuzzing engine: every file of the given folders (or
// the given files), each whole, cut short at eight lengths, and with sixteen single bits flipped
// at spread positions. The suite runs this over the seed corpus; a failing input aborts.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {

std::vector<uint8_t> readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void run(const std::vector<uint8_t> &input)
{
    // A copy of exactly the input's size, so that reading past its end is caught.
    std::vector<uint8_t> copy(input);
    LLVMFuzzerTestOneInput(copy.empty() ? nullptr : copy.data(), copy.size());
}

int runFile(const std::filesystem::path &path)
{
    std::fprintf(stderr, "%s\n", path.c_str());
    const std::vector<uint8_t> input = readFile(path);
    run(input);
    int runs = 1;
    for (size_t k = 0; k < 8; ++k) {
        run(std::vector<uint8_t>(input.begin(), input.begin() + long(input.size() * k / 8)));
        ++runs;
    }
    for (size_t i = 0; i < 16 && !input.empty(); ++i) {
        std::vector<uint8_t> flipped(input);
        flipped[(i * 7919 + i * i) % flipped.size()] ^= uint8_t(1u << (i % 8));
        run(flipped);
        ++runs;
    }
    return runs;
}

} // namespace

int main(int argc, char **argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        if (std::filesystem::is_directory(path)) {
            for (const auto &entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else {
            files.push_back(path);
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "no inputs\n");
        return 1;
    }
    int runs = 0;
    for (const auto &file : files)
        runs += runFile(file);
    std::fprintf(stderr, "%zu files, %d runs\n", files.size(), runs);
    return 0;
}
