/*
 * Makes the shared media files on first request and hands out their paths, with a flag and a
 * reason in case encoding failed. A folder object owns the directory on disk, and a function-local
 * static keeps it until the process ends. The remaining functions give tests what they need to
 * compare pictures: where to sample a frame and which colour to expect there.
 */
#include "tests/platform/media/MediaTestFiles.h"

#include <fstream>
#include <random>
#include <system_error>

namespace
{

// Owns the directory on disk. It cannot be copied, because the first copy destroyed would delete
// the files under the others.
class MediaFolder
{
public:
    MediaFolder()
    {
        std::random_device random;
        // Two random numbers in the name keep test processes that run side by side out of each
        // other's folders.
        m_path = std::filesystem::temp_directory_path() /
                 ("media-tests-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(m_path);
    }
    ~MediaFolder()
    {
        std::error_code ignored;
        // The overload with an error code does not throw on a failed removal, which matters in a
        // destructor that runs at exit.
        std::filesystem::remove_all(m_path, ignored);
    }
    MediaFolder(const MediaFolder&) = delete;
    MediaFolder& operator=(const MediaFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

MediaTestFiles WriteFiles(const std::filesystem::path& folder)
{
    MediaTestFiles files;
    files.toneOgg = folder / "tone.ogg";
    files.toneWave = folder / "tone.wav";
    files.video = folder / "video.ogv";
    files.videoWithSound = folder / "sound.ogv";
    files.still = folder / "still.ogv";
    files.largeVideo = folder / "large.ogv";
    files.notMedia = folder / "text.ogg";
    ToneSpec tone;
    tone.seconds = MediaTestFiles::kToneSeconds;
    tone.amplitude = MediaTestFiles::kToneAmplitude;
    VideoSpec video;
    video.width = MediaTestFiles::kVideoWidth;
    video.height = MediaTestFiles::kVideoHeight;
    video.frames = MediaTestFiles::kVideoFrames;
    VideoSpec withSound = video;
    withSound.withSound = true;
    // Starts from the default description and not from the small video, so its rate and colours
    // are the defaults.
    VideoSpec large;
    large.width = 320;
    large.height = 240;
    large.frames = 3;
    VideoSpec still = video;
    still.frames = 2;
    // One frame per kStillSeconds: a rate of 1/4 shows each of the two frames for four seconds.
    still.frameRate = 1;
    still.frameRateDivisor = MediaTestFiles::kStillSeconds;
    // The chain stops at the first failure, so the error text is the one from the file that failed
    // and the files after it are not written.
    files.ok = WriteOggVorbis(files.toneOgg.string(), tone, files.error) &&
               WriteWave(files.toneWave.string(), tone, files.error) &&
               WriteOggTheora(files.video.string(), video, files.error) &&
               WriteOggTheora(files.videoWithSound.string(), withSound, files.error) &&
               WriteOggTheora(files.largeVideo.string(), large, files.error) &&
               WriteOggTheora(files.still.string(), still, files.error);
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the paths are returned.
    std::ofstream(files.notMedia) << "this is no media file\n";
    return files;
}

} // namespace

const MediaTestFiles& TestMediaFiles()
{
    // The folder has to come first: the files are written into it, and statics are destroyed in
    // reverse order. Both are initialised once, even if several threads ask at the same time.
    static const MediaFolder folder;
    static const MediaTestFiles files = WriteFiles(folder.Path());
    return files;
}

std::u16string WidePath(const std::filesystem::path& path)
{
    const std::string text = path.string();
    // Widens one char to one UTF-16 unit, which matches the real encoding for ASCII characters.
    return std::u16string(text.begin(), text.end());
}

std::array<std::array<int, 2>, 4> QuadrantCentres(int width, int height)
{
    // For 64 x 48 the points are x = 16 or 48 and y = 12 or 36. They lie far from the borders
    // between quadrants, where lossy compression mixes the colours.
    const int left = width / 4;
    const int right = width * 3 / 4;
    const int top = height / 4;
    const int bottom = height * 3 / 4;
    return {{{left, top}, {right, top}, {left, bottom}, {right, bottom}}};
}

std::array<int, 3> QuadrantBgr(int quadrant)
{
    // The colour is stored as ARGB, so blue is the lowest byte. 0xFFE02020 gives {32, 32, 224},
    // and the alpha byte is dropped.
    const std::uint32_t colour = MediaTestFiles::kVideoQuadrants[quadrant];
    return {static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
            static_cast<int>((colour >> 16) & 0xFF)};
}
