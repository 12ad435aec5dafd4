/*
 * Runs up to three FFmpeg jobs in a chain, where the output path of one is the input of the next.
 * The shape filter covers the whole video, so start and end still mean the same moments in the
 * render that follows. The caption run is given the same range.
 */
#include "norvo_video_editor/services/edit_maker.h"

#include <chrono>
#include <cmath>

#include <QFile>

namespace norvo {

namespace {

// Rounds to the nearest millisecond before widening: 1499.6 becomes 1500 ms, or 1500000 µs.
std::chrono::microseconds wholeMs(double ms)
{
    return std::chrono::milliseconds(std::llround(ms));
}

} // namespace

// The parameters are taken by value because a coroutine keeps them in its own frame, while
// references could dangle once it suspends at a co_await.
QCoro::Task<QString> makeEditedVideo(QString path, VideoEdit edit, qint64 lengthMs,
                                     std::optional<QByteArray> picture, VideoControlPtr control,
                                     std::function<void(EditStep)> onStep)
{
    const auto step = [&](EditStep s) {
        if (onStep)
            onStep(s);
    };
    const std::chrono::microseconds start = wholeMs(edit.start);
    const std::chrono::microseconds end = wholeMs(edit.end);

    QString current = path;
    std::optional<QString> filtered;
    const QString chain = shapeChain(edit.shape);
    if (!chain.isEmpty()) {
        step(EditStep::filter);
        QCoro::Task<QString> filtering = filterVideo(current, chain, control, std::chrono::milliseconds(lengthMs));
        filtered = co_await std::move(filtering);
        current = *filtered;
    }
    if (isRemade(edit, lengthMs)) {
        step(EditStep::render);
        QCoro::Task<QString> rendering =
            renderVideo(current, end, edit.keepSound, edit.mute, std::move(picture), edit.song,
                        edit.songVolume, start, control);
        current = co_await std::move(rendering);
    }
    if (edit.spoken) {
        step(EditStep::captions);
        QCoro::Task<QString> burning = burnCaptions(current, *edit.spoken, start, end, control);
        current = co_await std::move(burning);
    }
    // The filtered file was only a step on the way; a failure keeps it for
    // a look, as the other work files are kept.
    if (filtered && current != *filtered)
        QFile::remove(*filtered);
    co_return current;
}

} // namespace norvo
