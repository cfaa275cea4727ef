/*
 * Reads and writes the binary pattern format declared in PatternFile.h. ByteReader walks a byte
 * block without bounds checks of its own, so parse calls has() before each group of reads. read
 * loads at most kMaxFileSize bytes from disk and hands them to parse. toBytes writes the fields in
 * the order parse reads them, with fine values and the Legacy value gated on version the same way.
 */
#include "PatternFile.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "CLocaleNumbers.h"
#include "FileAccess.h"
#include "StringHelpers.h"

namespace {

class ByteReader {
public:
    ByteReader(const uint8_t* data, std::size_t size) : p(data), left(size) {}

    // byte, littleEndian, f32, f64 and text do not check; callers must have confirmed the count
    // first.
    bool has(std::size_t n) const { return n <= left; }

    uint8_t byte()
    {
        --left;
        return *p++;
    }

    // Example: bytes 01 02 give 0x0201.
    uint64_t littleEndian(int bytes)
    {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= uint64_t(byte()) << (8 * i);
        return v;
    }

    float f32() { return std::bit_cast<float>(static_cast<uint32_t>(littleEndian(4))); }
    double f64() { return std::bit_cast<double>(littleEndian(8)); }

    std::string text(std::size_t n)
    {
        std::string s(reinterpret_cast<const char*>(p), n);
        p += n;
        left -= n;
        return s;
    }

private:
    const uint8_t* p;
    std::size_t left;
};

void putLittleEndian(std::vector<uint8_t>& out, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A fine value that is no number would become a table index later on.
double finiteOrCentre(double v)
{
    return std::isfinite(v) ? v : 0.5;
}

} // namespace

std::optional<PatternFile> PatternFile::parse(const uint8_t* data, std::size_t size)
{
    ByteReader in(data, size);
    // Ten bytes cover the eight-byte magic, the version and the step count.
    if (!in.has(10) || std::memcmp(data, kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    in.text(sizeof kMagic);

    PatternFile file;
    file.version = static_cast<int8_t>(in.byte());
    // The count is read as signed, so a byte of 128 or more is negative and refused.
    const int stepCount = static_cast<int8_t>(in.byte());
    // The extra byte is the name length that follows the steps.
    if (stepCount < 1 || stepCount > kMaxSteps || !in.has(3 * std::size_t(stepCount) + 1))
        return std::nullopt;
    file.steps.resize(stepCount);
    for (PatternFileStep& step : file.steps) {
        step.note = static_cast<int8_t>(in.byte());
        step.slide = in.byte();
        step.accent = in.byte();
    }

    const int nameLength = static_cast<int8_t>(in.byte());
    // The extra byte here is the value count.
    if (nameLength < 0 || !in.has(std::size_t(nameLength) + 1))
        return std::nullopt;
    file.name = in.text(nameLength);

    const int paramCount = in.byte();
    if (paramCount > kMaxParams || !in.has(4 * std::size_t(paramCount)))
        return std::nullopt;
    file.params.resize(paramCount);
    for (float& v : file.params)
        v = in.f32();

    // Three doubles per step make 24 bytes.
    if (file.hasFineValues()) {
        if (!in.has(24 * std::size_t(stepCount)))
            return std::nullopt;
        for (PatternFileStep& step : file.steps) {
            step.fineTune = finiteOrCentre(in.f64());
            step.fineTime = finiteOrCentre(in.f64());
            step.pan = finiteOrCentre(in.f64());
        }
    }
    if (file.version >= 3) {
        if (!in.has(4))
            return std::nullopt;
        file.legacy = in.f32();
    }
    // Bytes after the last field are ignored.
    return file;
}

std::optional<PatternFile> PatternFile::read(const std::string& path)
{
    if (path.empty())
        return std::nullopt;
    std::FILE* f = win::openRegularFileStream(path);
    if (!f)
        return std::nullopt;
    // The buffer is sized to the largest valid file. Anything past it is never read, and parse
    // checks what was read.
    uint8_t buffer[kMaxFileSize];
    const std::size_t size = std::fread(buffer, 1, sizeof buffer, f);
    std::fclose(f);
    if (size == 0)
        return std::nullopt;
    return parse(buffer, size);
}

std::vector<uint8_t> PatternFile::toBytes() const
{
    const std::string storedName = cutUtf8(name, kMaxNameLength);
    std::vector<uint8_t> out(std::begin(kMagic), std::end(kMagic));
    out.push_back(static_cast<uint8_t>(version));
    out.push_back(static_cast<uint8_t>(steps.size()));
    for (const PatternFileStep& step : steps) {
        out.push_back(static_cast<uint8_t>(step.note));
        out.push_back(step.slide);
        out.push_back(step.accent);
    }
    // The name length fits a byte because the name was cut to 127 bytes.
    out.push_back(static_cast<uint8_t>(storedName.size()));
    out.insert(out.end(), storedName.begin(), storedName.end());
    out.push_back(static_cast<uint8_t>(params.size()));
    for (float v : params)
        putLittleEndian(out, std::bit_cast<uint32_t>(v), 4);
    if (hasFineValues()) {
        for (const PatternFileStep& step : steps) {
            putLittleEndian(out, std::bit_cast<uint64_t>(step.fineTune), 8);
            putLittleEndian(out, std::bit_cast<uint64_t>(step.fineTime), 8);
            putLittleEndian(out, std::bit_cast<uint64_t>(step.pan), 8);
        }
    }
    if (version >= 3)
        putLittleEndian(out, std::bit_cast<uint32_t>(legacy), 4);
    return out;
}

bool PatternFile::legacyOn() const
{
    // Versions 0 and 1 mean on and version 2 means off; from version 3 the stored value decides.
    if (version <= 1)
        return true;
    if (version == 2)
        return false;
    return legacy != 0.0f; // a NaN counts as on
}

std::vector<float> PatternFile::checkedParams(const char* reader) const
{
    std::vector<float> values = params;
    for (float& v : values) {
        if (std::isfinite(v) && v >= 0.0f && v <= 1.0f)
            continue;
        // Example: 1.5 prints the reader name, then " > invalid param value 0<>1 1.500000", and is
        // read as 0.
        const std::string line = std::string(reader) + " > invalid param value 0<>1 " + formatFixed(v) + "\n";
        std::fputs(line.c_str(), stdout);
        v = 0.0f;
    }
    return values;
}
