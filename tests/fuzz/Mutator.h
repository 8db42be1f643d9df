#pragma once

// Seeded mutations of real inputs (plug-in states, preset files) for the fuzzers: byte flips, inserts,
// deletes, splices from other inputs, repeated chunks, the bytes and snippets that text and XML readers treat
// specially, deep nesting and huge numbers. The generator and every choice are our own, so a seed gives the
// same inputs on every machine and compiler.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace veltra::fuzz
{
using Bytes = std::vector<unsigned char>;

// xorshift64* generator.
class Random
{
public:
    explicit Random (uint64_t seed) : s (seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}

    uint64_t next()
    {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return s * 0x2545F4914F6CDD1Dull;
    }

    // 0 .. n-1; 0 when n is 0.
    size_t below (size_t n) { return n == 0 ? 0 : (size_t) (next() % n); }

private:
    uint64_t s;
};

// One input of a run: seeded by the run's seed and the input's number, so that any input can be made again
// on its own.
Random randomForInput (uint64_t seed, uint64_t index);

// Applies one to four mutations to data, each somewhere in [0, data.size()); donors are other real inputs to
// splice from. The result is kept below maxSize bytes.
void mutate (Bytes& data, Random& random, const std::vector<Bytes>& donors, size_t maxSize);

// A count or a seed from the environment, or the fallback when the variable is unset or not a number.
uint64_t numberFromEnvironment (const char* name, uint64_t fallback);

// The bytes as C string literal text (printable ASCII as it is, the rest escaped), to report an input.
std::string escaped (const Bytes& data, size_t maxBytes);

} // namespace veltra::fuzz
