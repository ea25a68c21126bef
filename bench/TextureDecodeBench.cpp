// Decoding a 1024 x 1024 image: stb_image alone against the D3DX stand-in's
// D3DXCreateTextureFromFileInMemoryEx, which decodes with stb_image, converts
// to A8R8G8B8 and fills a managed texture (with one level, and with the full
// mip chain the engine's textures get). The ratio of the stand-in's time to
// stb_image's is the cost of the texture layer.

#include "platform/d3d9/D3DDevice.h"
#include "platform/d3dx/D3DX9Tex.h"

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

constexpr int kSize = 1024;
constexpr int kJpegQuality = 90;

enum class Format
{
    Jpeg,
    Tga,
};

void AppendToString(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

// Smooth gradients with a little deterministic noise, like a photographic
// texture; RGB.
std::vector<unsigned char> MakePixels()
{
    std::vector<unsigned char> pixels(static_cast<std::size_t>(kSize) * kSize * 3);
    std::uint32_t noise = 12345;
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            noise = noise * 1103515245u + 12345u;
            const int grain = static_cast<int>((noise >> 16) & 0x0F);
            unsigned char* pixel = &pixels[(static_cast<std::size_t>(y) * kSize + x) * 3];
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
    if (format == Format::Jpeg)
    {
        stbi_write_jpg_to_func(AppendToString, &file, kSize, kSize, 3, pixels.data(), kJpegQuality);
    }
    else
    {
        stbi_write_tga_with_rle = 0;
        stbi_write_tga_to_func(AppendToString, &file, kSize, kSize, 3, pixels.data());
    }
    return file;
}

const std::string& ImageFile(Format format)
{
    static const std::vector<unsigned char> pixels = MakePixels();
    static const std::string jpeg = Encode(Format::Jpeg, pixels);
    static const std::string tga = Encode(Format::Tga, pixels);
    return format == Format::Jpeg ? jpeg : tga;
}

void CountWork(benchmark::State& state, const std::string& file)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(file.size()));
    state.counters["pixels"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kSize * kSize, benchmark::Counter::kIsRate);
}

void StbImageDecode(benchmark::State& state, Format format)
{
    const std::string& file = ImageFile(format);
    for (auto _ : state)
    {
        int width = 0;
        int height = 0;
        int channels = 0;
        stbi_uc* pixels =
            stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.data()),
                                  static_cast<int>(file.size()), &width, &height, &channels, 4);
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
    CountWork(state, file);
}

void TextureFromMemory(benchmark::State& state, Format format, UINT mipLevels)
{
    const std::string& file = ImageFile(format);
    D3DDevice* device = CreateTestDevice();
    for (auto _ : state)
    {
        IDirect3DTexture9* texture = nullptr;
        const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
            device, file.data(), static_cast<UINT>(file.size()), D3DX_DEFAULT, D3DX_DEFAULT,
            mipLevels, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
            D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER, 0, nullptr, nullptr, &texture);
        if (FAILED(hr))
        {
            state.SkipWithError("the stand-in refused the image");
            break;
        }
        texture->Release();
    }
    device->Release();
    CountWork(state, file);
}

} // namespace

BENCHMARK_CAPTURE(StbImageDecode, jpeg, Format::Jpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TextureFromMemory, jpeg_one_level, Format::Jpeg, 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TextureFromMemory, jpeg_mip_chain, Format::Jpeg, D3DX_DEFAULT)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StbImageDecode, tga, Format::Tga)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TextureFromMemory, tga_one_level, Format::Tga, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TextureFromMemory, tga_mip_chain, Format::Tga, D3DX_DEFAULT)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"TextureFromMemory/jpeg_one_level", "StbImageDecode/jpeg"},
                            {"TextureFromMemory/jpeg_mip_chain", "StbImageDecode/jpeg"},
                            {"TextureFromMemory/tga_one_level", "StbImageDecode/tga"},
                            {"TextureFromMemory/tga_mip_chain", "StbImageDecode/tga"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
