// Decoding a 1024 x 1024 image: stb_image alone against the D3DX stand-in's
// D3DXCreateTextureFromFileInMemoryEx as the engine calls it, which decodes
// JPEG with libjpeg-turbo, PNG with libspng and TGA with stb_image straight
// into a managed A8R8G8B8 texture (with one level, and with the full mip
// chain the engine's textures get). The ratios printed at the end: each
// format's one-level texture against stb_image alone, and each mip chain
// against its one-level texture.

#include "platform/d3d9/D3DDevice.h"
#include "platform/d3dx/D3DX9Tex.h"

#include "Render/MipFilter.h"
#include "bench/BenchSmoke.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

// Makes one picture in memory, encodes it in each format, and times decoding it to plain memory
// and into a texture. ImageFile does the encoding on its first call, which both benchmark bodies
// make before their timed loops. StbImageDecode and TextureFromMemory then work on the same bytes
// and report through CountWork. For each format main registers a plain decode, a one-level texture
// and a mip chain, and pairs their names so that RatioReporter can compare neighbouring steps.
constexpr int kSize = 1024;
constexpr int kJpegQuality = 90;
constexpr int kRepetitions = 5;

// The values index the files array in ImageFile, so the order here and there must be the same.
enum class Format
{
    Jpeg,
    Png,
    Tga,
};

struct FormatName
{
    Format format;
    const char* name;
};

constexpr FormatName kFormats[] = {
    {Format::Jpeg, "jpeg"},
    {Format::Png, "png"},
    {Format::Tga, "tga"},
};

// Output callback for stb_image_write, which may deliver a file in several pieces. Appending joins
// them in order, and context must point to the std::string that collects them.
void AppendToString(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

// Smooth gradients with a little deterministic noise, like a photographic
// texture; RGB.
std::vector<unsigned char> MakePixels()
{
    // Widened before multiplying, so the size is computed as size_t: 1024 * 1024 * 3 = 3,145,728
    // bytes.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(kSize) * kSize * 3);
    // A fixed seed gives the same picture, and so the same encoded files, on every run.
    std::uint32_t noise = 12345;
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            noise = noise * 1103515245u + 12345u;
            // Uses bits 16 to 19, giving 0 to 15, because the low bits of a generator of this kind
            // repeat after short periods.
            const int grain = static_cast<int>((noise >> 16) & 0x0F);
            unsigned char* pixel = &pixels[(static_cast<std::size_t>(y) * kSize + x) * 3];
            // The ramp reaches 255 at the right edge, where grain can push it over: x = 1023 with
            // grain 15 gives 270, which the mask wraps to 14.
            pixel[0] = static_cast<unsigned char>((x / 4 + grain) & 0xFF);
            pixel[1] = static_cast<unsigned char>((y / 4 + grain) & 0xFF);
            pixel[2] = static_cast<unsigned char>(((x + y) / 8 + grain) & 0xFF);
        }
    }
    return pixels;
}

std::string Encode(Format format, const std::vector<unsigned char>& pixels)
{
    std::string file;
    switch (format)
    {
    case Format::Jpeg:
        stbi_write_jpg_to_func(AppendToString, &file, kSize, kSize, 3, pixels.data(), kJpegQuality);
        break;
    case Format::Png:
        // The last argument is the length of a row in bytes, here 1024 * 3 = 3,072 with no
        // padding.
        stbi_write_png_to_func(AppendToString, &file, kSize, kSize, 3, pixels.data(), kSize * 3);
        break;
    case Format::Tga:
        // Run-length encoding is a global switch of stb_image_write and on by default. It is
        // turned off before the call so that the TGA holds raw pixels.
        stbi_write_tga_with_rle = 0;
        stbi_write_tga_to_func(AppendToString, &file, kSize, kSize, 3, pixels.data());
        break;
    }
    return file;
}

const std::string& ImageFile(Format format)
{
    // Must come before files, whose initializer encodes these pixels. Both are built once, so
    // asking for one format encodes all three.
    static const std::vector<unsigned char> pixels = MakePixels();
    static const std::string files[] = {Encode(Format::Jpeg, pixels), Encode(Format::Png, pixels),
                                        Encode(Format::Tga, pixels)};
    return files[static_cast<int>(format)];
}

// Pixels decoded and file bytes read per iteration, and texels written to
// the texture (all levels).
void CountWork(benchmark::State& state, const std::string& file, double texels)
{
    // Throughput counts encoded bytes, not pixels, so a small JPEG and a raw TGA with equal decode
    // times show very different rates.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(file.size()));
    state.counters["pixels"] = static_cast<double>(kSize) * kSize;
    state.counters["bytes_in"] = static_cast<double>(file.size());
    state.counters["texels"] = texels;
}

void StbImageDecode(benchmark::State& state, Format format)
{
    const std::string& file = ImageFile(format);
    for (auto _ : state)
    {
        int width = 0;
        int height = 0;
        int channels = 0;
        // The final 4 asks for four channels although the files hold three, so the output has 32
        // bits per pixel like the A8R8G8B8 texture. channels receives the count found in the file.
        stbi_uc* pixels =
            stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.data()),
                                  static_cast<int>(file.size()), &width, &height, &channels, 4);
        if (pixels == nullptr)
        {
            state.SkipWithError("stb_image refused the image");
            // SkipWithError does not leave the loop by itself, so the break is needed.
            break;
        }
        // Makes the decoded pixels count as used before they are freed.
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
    // No texture is written here, so the texel count is zero.
    CountWork(state, file, 0.0);
}

// mipLevels is 1 for the top level alone, or D3DX_DEFAULT for a chain down to 1 x 1.
void TextureFromMemory(benchmark::State& state, Format format, UINT mipLevels)
{
    const std::string& file = ImageFile(format);
    // One device serves all iterations, so creating it is not timed.
    D3DDevice* device = CreateTestDevice();
    double texels = 0.0;
    for (auto _ : state)
    {
        IDirect3DTexture9* texture = nullptr;
        // D3DX_DEFAULT for width and height takes the size from the image, and D3DFMT_UNKNOWN
        // leaves the format to be chosen from the file.
        const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
            device, file.data(), static_cast<UINT>(file.size()), D3DX_DEFAULT, D3DX_DEFAULT,
            mipLevels, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, kMipFilterTriangleDither,
            0, nullptr, nullptr, &texture);
        if (FAILED(hr))
        {
            state.SkipWithError("the stand-in refused the image");
            break;
        }
        // Restarted for each texture, so the counter describes one texture and not the sum over
        // the iterations.
        texels = 0.0;
        // A full chain from 1024 down to 1 has 11 levels and 1,398,101 texels, about a third more
        // than the 1,048,576 of the top level.
        for (UINT level = 0; level < texture->GetLevelCount(); ++level)
        {
            D3DSURFACE_DESC desc{};
            texture->GetLevelDesc(level, &desc);
            texels += static_cast<double>(desc.Width) * desc.Height;
        }
        // Released within the iteration, so textures do not pile up, and the release is part of
        // the measured time.
        texture->Release();
    }
    device->Release();
    CountWork(state, file, texels);
}

// Joins the parts into names such as "TextureFromMemory/png_mip_chain".
std::string Name(const char* kind, const char* format, const char* suffix = "")
{
    return std::string(kind) + "/" + format + suffix;
}

void Configure(benchmark::internal::Benchmark* benchmark, const BenchOptions& options)
{
    benchmark->Unit(benchmark::kMillisecond);
    // A smoke run does a single iteration in place of the count the library would choose.
    if (options.smoke)
        benchmark->Iterations(1);
    options.SetRepetitions(benchmark, kRepetitions);
}

} // namespace

int main(int argc, char** argv)
{
    const BenchOptions options = TakeBenchOptions(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::vector<RatioReporter::Pair> pairs;
    for (const FormatName& entry : kFormats)
    {
        const Format format = entry.format;
        // Each name is kept in a variable because it is needed twice: to register the benchmark
        // and to pair it below.
        const std::string stb = Name("StbImageDecode", entry.name);
        const std::string oneLevel = Name("TextureFromMemory", entry.name, "_one_level");
        const std::string mipChain = Name("TextureFromMemory", entry.name, "_mip_chain");
        // format is captured by value, since the lambda runs only after this loop has ended.
        Configure(benchmark::RegisterBenchmark(stb.c_str(), [format](benchmark::State& state)
                                               { StbImageDecode(state, format); }),
                  options);
        Configure(benchmark::RegisterBenchmark(oneLevel.c_str(), [format](benchmark::State& state)
                                               { TextureFromMemory(state, format, 1); }),
                  options);
        Configure(benchmark::RegisterBenchmark(mipChain.c_str(), [format](benchmark::State& state)
                                               { TextureFromMemory(state, format, D3DX_DEFAULT); }),
                  options);
        // The first pair sets texture creation against the bare decode. The second sets the chain
        // against one level, which isolates the cost of the extra levels.
        pairs.push_back({oneLevel, stb});
        pairs.push_back({mipChain, oneLevel});
    }
    RatioReporter reporter(pairs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
