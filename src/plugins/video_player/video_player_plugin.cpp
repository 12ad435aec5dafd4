#include "video_player_plugin.h"

#include <map>
#include <memory>
#include <vector>

#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <norvo/services/video_player.h>

#include "frame_picture.h"
#include "qt_media_player.h"

namespace norvo::plugins {
namespace {

/** @brief A Qt Multimedia player whose frames arrive in a sink and are turned into images on
 * demand. */
class QtVideoPlayer : public QtMediaPlayer<VideoPlayer>
{
public:
    QtVideoPlayer()
    {
        core().mediaPlayer().setVideoSink(&m_sink);
        QObject::connect(&m_sink, &QVideoSink::videoFrameChanged, &m_sink,
                         [this](const QVideoFrame& frame) { onFrame(frame); });
        // Same reasons as the player's own listeners: run from the event
        // loop, so that a listener may release the player, and fold frames
        // that arrive faster than the UI draws into one call.
        m_frameNotify.setSingleShot(true);
        m_frameNotify.setInterval(0);
        QObject::connect(&m_frameNotify, &QTimer::timeout, &m_frameNotify,
                         [this] { notifyFrameListeners(); });
    }

    ~QtVideoPlayer() override
    {
        // The pipeline must stop sending frames before the sink goes.
        core().mediaPlayer().stop();
        core().mediaPlayer().setVideoSink(nullptr);
    }

    QImage currentFrame() const override
    {
        // Converting costs a copy of the picture; only frames somebody asks
        // for are converted, into the previous picture's memory when free.
        if (m_imageStale) {
            m_image = framePicture(m_frame, std::move(m_image));
            m_imageStale = false;
        }
        return m_image;
    }

    QSize videoSize() const override { return m_size; }

    ListenerId addFrameListener(Listener listener) override
    {
        const ListenerId id = m_nextListenerId++;
        m_frameListeners.emplace(id, std::move(listener));
        return id;
    }

    void removeFrameListener(ListenerId id) override { m_frameListeners.erase(id); }

private:
    void onFrame(const QVideoFrame& frame)
    {
        // The pipeline sends an empty frame when it stops; keep showing the
        // last picture, as a paused or finished video does.
        if (!frame.isValid())
            return;
        m_frame = frame;
        // Qt turns the picture by the file's display matrix when it makes the
        // image, so the size is the one that image will have.
        const QVideoFrame::RotationAngle angle = frame.rotationAngle();
        const bool sideways = angle == QVideoFrame::Rotation90 || angle == QVideoFrame::Rotation270;
        m_size = sideways ? frame.size().transposed() : frame.size();
        m_imageStale = true;
        if (!m_frameNotify.isActive())
            m_frameNotify.start();
    }

    void notifyFrameListeners()
    {
        std::vector<ListenerId> ids;
        ids.reserve(m_frameListeners.size());
        for (const auto& entry : m_frameListeners)
            ids.push_back(entry.first);
        std::weak_ptr<bool> alive = m_alive;
        for (ListenerId id : ids) {
            if (alive.expired())
                return;
            auto it = m_frameListeners.find(id);
            if (it == m_frameListeners.end())
                continue;
            Listener listener = it->second;
            listener();
        }
    }

    QVideoSink m_sink;
    QVideoFrame m_frame;
    QSize m_size;
    mutable QImage m_image;
    mutable bool m_imageStale = false;
    QTimer m_frameNotify;
    std::map<ListenerId, Listener> m_frameListeners;
    ListenerId m_nextListenerId = 1;
    // Expires when the player goes, so that a frame listener that released
    // the player stops the loop over the others.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

/** @brief Makes Qt Multimedia video players. */
class QtVideoPlayerFactory : public VideoPlayerFactory
{
public:
    std::unique_ptr<VideoPlayer> create() override { return std::make_unique<QtVideoPlayer>(); }
};

} // namespace
} // namespace norvo::plugins

void NorvoVideoPlayerPluginRegisterWithRegistrar(NorvoPluginRegistrar* registrar)
{
    if (!registrar || registrar->abi_version != NORVO_PLUGIN_ABI_VERSION || !registrar->add_service)
        return;
    norvo::plugins::preferGStreamerBackend();
    std::unique_ptr<norvo::VideoPlayerFactory> factory =
        std::make_unique<norvo::plugins::QtVideoPlayerFactory>();
    registrar->add_service(
        registrar, norvo::VideoPlayerFactory::kServiceName, factory.release(),
        [](void* service) { delete static_cast<norvo::VideoPlayerFactory*>(service); });
}
