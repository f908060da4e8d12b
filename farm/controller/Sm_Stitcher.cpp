// The stitcher.
#include "farm/controller/Sm_Stitcher.h"

#include <limits>
#include <vector>

#include "animator/media/VidImageIO.h"
#include "animator/render/jobfiles/JobFiles.h"
#include "framework/tarvik/FS_Exception.h"

Sm_Stitcher::~Sm_Stitcher() {
    RequestStop();
    Join();
}

size_t Sm_PixelBufferBytes(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return 0;
    const size_t w = size_t(width), h = size_t(height);
    if (w > std::numeric_limits<size_t>::max() / 4 / h) return 0;
    return w * 4 * h;
}

void Sm_Stitcher::HandleAbort(const Sm_StitcherEventAbort&) { RequestStop(); }

void Sm_Stitcher::HandleStitch(const Sm_StitcherEventStitch& event) {
    const std::string& job = event.GetJobFolderName();
    try {
        std::vector<Jf_FrameEntry> frames;
        Jf_ListFrames(job, frames, nullptr, false);
        FS_Path finalPath;
        Jf_GetFinalOutputPath(job, finalPath);
        Vid_ImageWriter writer(finalPath);
        controllerQueue_.Post(new Sm_MainEventStitching(this, 0, job));
        std::vector<uint8_t> buffer;
        int32_t written = 0;
        const size_t count = frames.size();
        for (size_t i = 0; i < count; ++i) {
            CheckStop();
            if (frames[i].finished) {
                FS_Path framePath;
                Jf_GetOutputFilePath(job, frames[i].number, framePath);
                Vid_ImageReader reader(framePath);
                FWRect bounds;
                reader.GetBounds(bounds);
                const int32_t width = int32_t(bounds.right) - int32_t(bounds.left);
                const int32_t height = int32_t(bounds.bottom) - int32_t(bounds.top);
                // A frame fetched from a node is outside data: its bounds must describe a real image.
                const size_t bytes = Sm_PixelBufferBytes(width, height);
                if (bytes == 0) throw VideoImage::Vid_ParsingX("a frame image with no pixels");
                buffer.assign(bytes, 0);
                const int32_t images = reader.GetImageCount();
                for (int32_t m = 0; m < images; ++m) {
                    reader.BeginImage(m, width);
                    reader.ReadRows(buffer.data(), height, width * 4);
                    reader.EndImage();
                    Vid_ImageInfo info;
                    reader.GetInfo(info);
                    writer.SetInfo(info);
                    writer.BeginImage(width, height, 32, float(written));
                    writer.WriteRows(buffer.data(), height, width * 4);
                    writer.EndImage();
                    ++written;
                }
            }
            if (i > 0 && i % 4 == 0) {
                const uint16_t progress = uint16_t(double(i) / double(count) * 1000.0);
                if (progress < 1000) controllerQueue_.Post(new Sm_MainEventStitching(this, progress, job));
            }
        }
        writer.Close();
        controllerQueue_.Post(new Sm_MainEventStitching(this, 1000, job));
    } catch (const Thds_TerminateThreadX&) {
        // Quitting: the partial output stays and nothing is reported.
    } catch (const FS_Exception&) {
        controllerQueue_.Post(new Sm_MainEventError(this, "Stitching error: file system error", job));
    } catch (...) {
        controllerQueue_.Post(new Sm_MainEventError(this, "Unknown stitching error", job));
    }
}
