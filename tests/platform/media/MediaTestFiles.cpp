#include "tests/platform/media/MediaTestFiles.h"

#include <fstream>
#include <random>
#include <system_error>

namespace
{

class MediaFolder
{
public:
    MediaFolder()
    {
        std::random_device random;
        m_path = std::filesystem::temp_directory_path() /
                 ("media-tests-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(m_path);
    }
    ~MediaFolder()
    {
        std::error_code ignored;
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
    files.largeVideo = folder / "large.ogv";
    files.notMedia = folder / "text.ogg";
    ToneSpec tone;
    tone.seconds = MediaTestFiles::kToneSeconds;
    tone.amplitude = MediaTestFiles::kToneAmplitude;
    VideoSpec video;
    video.width = MediaTestFiles::kVideoWidth;
    video.height = MediaTestFiles::kVideoHeight;
    video.frames = MediaTestFiles::kVideoFrames;
    video.colour = MediaTestFiles::kVideoColour;
    VideoSpec withSound = video;
    withSound.withSound = true;
    VideoSpec large;
    large.width = 320;
    large.height = 240;
    large.frames = 3;
    files.ok = WriteOggVorbis(files.toneOgg.string(), tone, files.error) &&
               WriteWave(files.toneWave.string(), tone, files.error) &&
               WriteOggTheora(files.video.string(), video, files.error) &&
               WriteOggTheora(files.videoWithSound.string(), withSound, files.error) &&
               WriteOggTheora(files.largeVideo.string(), large, files.error);
    std::ofstream(files.notMedia) << "this is no media file\n";
    return files;
}

} // namespace

const MediaTestFiles& TestMediaFiles()
{
    static const MediaFolder folder;
    static const MediaTestFiles files = WriteFiles(folder.Path());
    return files;
}

std::u16string WidePath(const std::filesystem::path& path)
{
    const std::string text = path.string();
    return std::u16string(text.begin(), text.end());
}
