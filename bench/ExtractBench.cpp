// Unpacking the payload: the installer's routine (libzip, from the archive
// file into an empty folder) against a floor that does the least work for the
// same result (each entry's deflate data inflated with zlib straight from
// memory, one WriteFile per file). Both report unpacked bytes per second.
// Between them, the floor with one more of the installer's steps each
// (BM_ExtractFloorSteps): every entry's CRC-32 checked, the deflated bytes
// read from the archive file instead of memory, the file written in the
// installer's chunks; what each adds is the step-by-step account of the gap.
#include "app/PayloadArchive.h"
#include "base/Text.h"
#include "base/UniqueHandle.h"
#include "resources/Payload.h"
#include "tests/support/FileTree.h"
#include "ui/core/Gdiplus.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

struct FloorEntry {
    std::wstring relative;
    bool folder;
    std::uint32_t size;
    std::uint32_t crc;
    std::span<const std::uint8_t> deflated;
};

// The central directory read once, outside the timed loop.
std::vector<FloorEntry> indexArchive(std::span<const std::uint8_t> zip) {
    std::vector<FloorEntry> entries;
    const std::uint8_t* end = zip.data() + zip.size() - 22;
    const std::uint8_t* p = zip.data() + le32(end + 16);
    for (std::uint16_t i = 0, count = le16(end + 10); i < count; ++i) {
        const std::uint16_t nameLength = le16(p + 28);
        std::wstring name = ex::toWide(std::string(reinterpret_cast<const char*>(p + 46), nameLength));
        for (wchar_t& c : name)
            if (c == L'/')
                c = L'\\';
        const bool folder = name.ends_with(L'\\');
        const std::uint8_t* local = zip.data() + le32(p + 42);
        entries.push_back({std::move(name),
                           folder,
                           le32(p + 24),
                           le32(p + 16),
                           {local + 30 + le16(local + 26) + le16(local + 28), le32(p + 20)}});
        p += 46 + nameLength + le16(p + 30) + le16(p + 32);
    }
    return entries;
}

using qn::test::removeTree;

std::wstring benchFolder(const wchar_t* name) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + name + std::to_wstring(GetCurrentProcessId());
}

std::int64_t unpackedBytes() {
    std::int64_t total = 0;
    for (const FloorEntry& e : indexArchive(quillnest::resources::payloadArchive()))
        total += e.size;
    return total;
}

void BM_ExtractPayload(benchmark::State& state) {
    const std::wstring base = benchFolder(L"qn-bench-libzip-");
    removeTree(base);
    CreateDirectoryW(base.c_str(), nullptr);
    const std::wstring archive = base + L"\\压缩文件.zip";
    const auto payload = quillnest::resources::payloadArchive();
    HANDLE file =
        CreateFileW(archive.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, payload.data(), static_cast<DWORD>(payload.size()), &written, nullptr);
    CloseHandle(file);
    const std::wstring target = base + L"\\墨舟";

    for (auto _ : state) {
        state.PauseTiming();
        removeTree(target);
        CreateDirectoryW(target.c_str(), nullptr);
        state.ResumeTiming();
        if (quillnest::unpackArchive(archive, target) != 1)
            state.SkipWithError("unpacking failed");
    }
    state.SetBytesProcessed(state.iterations() * unpackedBytes());
    removeTree(base);
}
BENCHMARK(BM_ExtractPayload)->Unit(benchmark::kMillisecond)->UseRealTime();

// Inflates one raw-deflated entry of `size` bytes into `out`, in one call.
void inflateEntry(std::span<const std::uint8_t> deflated, std::uint32_t size, std::vector<std::uint8_t>& out) {
    out.resize(size);
    z_stream z{};
    inflateInit2(&z, -MAX_WBITS);
    z.next_in = const_cast<Bytef*>(deflated.data());
    z.avail_in = static_cast<uInt>(deflated.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    inflate(&z, Z_FINISH);
    inflateEnd(&z);
}

void BM_ExtractFloor(benchmark::State& state) {
    const std::vector<FloorEntry> entries = indexArchive(quillnest::resources::payloadArchive());
    const std::wstring base = benchFolder(L"qn-bench-floor-");
    removeTree(base);
    CreateDirectoryW(base.c_str(), nullptr);
    const std::wstring target = base + L"\\墨舟";
    std::vector<std::uint8_t> buffer;

    for (auto _ : state) {
        state.PauseTiming();
        removeTree(target);
        CreateDirectoryW(target.c_str(), nullptr);
        state.ResumeTiming();
        for (const FloorEntry& e : entries) {
            const std::wstring path = target + L"\\" + e.relative;
            if (e.folder) {
                CreateDirectoryW(path.c_str(), nullptr);
                continue;
            }
            inflateEntry(e.deflated, e.size, buffer);
            HANDLE file =
                CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            DWORD written = 0;
            WriteFile(file, buffer.data(), e.size, &written, nullptr);
            CloseHandle(file);
        }
    }
    state.SetBytesProcessed(state.iterations() * unpackedBytes());
    removeTree(base);
}
BENCHMARK(BM_ExtractFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// The installer's steps the floor leaves out, each added on its own.
struct FloorSteps {
    bool checkCrc = false;    // libzip checks each entry's CRC-32 as it reads
    bool fromFile = false;    // the installer reads the archive file, not memory
    std::uint32_t chunk = 0;  // it writes a file in chunks of this size (0: whole)
};

void BM_ExtractFloorSteps(benchmark::State& state, FloorSteps steps) {
    const auto payload = quillnest::resources::payloadArchive();
    const std::vector<FloorEntry> entries = indexArchive(payload);
    const std::wstring base = benchFolder(L"qn-bench-steps-");
    removeTree(base);
    CreateDirectoryW(base.c_str(), nullptr);
    const std::wstring archivePath = base + L"\\压缩文件.zip";
    ex::KernelHandle archive(CreateFileW(archivePath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    WriteFile(archive.get(), payload.data(), static_cast<DWORD>(payload.size()), &written, nullptr);
    const std::wstring target = base + L"\\墨舟";
    std::vector<std::uint8_t> buffer;
    std::vector<std::uint8_t> deflated;

    for (auto _ : state) {
        state.PauseTiming();
        removeTree(target);
        CreateDirectoryW(target.c_str(), nullptr);
        state.ResumeTiming();
        for (const FloorEntry& e : entries) {
            const std::wstring path = target + L"\\" + e.relative;
            if (e.folder) {
                CreateDirectoryW(path.c_str(), nullptr);
                continue;
            }
            std::span<const std::uint8_t> in = e.deflated;
            if (steps.fromFile) {
                deflated.resize(in.size());
                OVERLAPPED at{};
                at.Offset = static_cast<DWORD>(in.data() - payload.data());
                DWORD got = 0;
                ReadFile(archive.get(), deflated.data(), static_cast<DWORD>(deflated.size()), &got, &at);
                in = {deflated.data(), got};
            }
            inflateEntry(in, e.size, buffer);
            if (steps.checkCrc && crc32(0, buffer.data(), e.size) != e.crc)
                state.SkipWithError("a CRC-32 differs");
            HANDLE file =
                CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            const std::uint32_t chunk = steps.chunk ? steps.chunk : std::max<std::uint32_t>(e.size, 1);
            for (std::uint32_t done = 0; done < e.size; done += chunk)
                WriteFile(file, buffer.data() + done, std::min(chunk, e.size - done), &written, nullptr);
            CloseHandle(file);
        }
    }
    state.SetBytesProcessed(state.iterations() * unpackedBytes());
    archive.reset();
    removeTree(base);
}
BENCHMARK_CAPTURE(BM_ExtractFloorSteps, crc, FloorSteps{.checkCrc = true})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ExtractFloorSteps, from_file, FloorSteps{.fromFile = true})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ExtractFloorSteps, chunks, FloorSteps{.chunk = 256 * 1024})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ExtractFloorSteps, all, FloorSteps{.checkCrc = true, .fromFile = true, .chunk = 256 * 1024})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
