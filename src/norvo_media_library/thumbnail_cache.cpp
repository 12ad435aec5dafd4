#include "norvo_media_library/thumbnail_cache.h"

#include <QPromise>

#include <QCoroFuture>

namespace norvo {

namespace {

// Makes one thumbnail and hands it to every waiter of the key. It runs on
// its own, detached from the caller that started it, so a caller that stops
// waiting does not stop the others from getting the result.
QCoro::Task<void> makeInto(std::shared_ptr<ThumbnailCache::Maker> maker, LibraryItem item, int size,
                           std::function<void(ThumbnailCache::Bytes)> done)
{
    ThumbnailCache::Bytes bytes;
    try {
        bytes = co_await (*maker)(std::move(item), size);
    } catch (...) {
        // Makers log their own failures; an escaped one still must not leave
        // the waiters hanging.
        bytes = std::nullopt;
    }
    done(std::move(bytes));
}

} // namespace

ThumbnailCache::ThumbnailCache(Maker maker, int capacity)
    : m_maker(std::move(maker)), m_state(std::make_shared<State>())
{
    m_state->capacity = capacity;
}

ThumbnailCache::~ThumbnailCache() = default;

QString ThumbnailCache::keyOf(const QString& id, int size)
{
    return id + QLatin1Char('@') + QString::number(size);
}

QStringList ThumbnailCache::keys() const
{
    QStringList result;
    for (const auto& entry : m_state->order)
        result.append(entry.first);
    return result;
}

void ThumbnailCache::State::put(const QString& key, const QByteArray& bytes)
{
    if (auto found = index.find(key); found != index.end()) {
        order.erase(found.value());
        index.erase(found);
    }
    order.emplace_back(key, bytes);
    index.insert(key, std::prev(order.end()));
    while (int(order.size()) > capacity) {
        index.remove(order.front().first);
        order.pop_front();
    }
}

QCoro::Task<ThumbnailCache::Bytes> ThumbnailCache::get(LibraryItem item, int size)
{
    const QString key = keyOf(item.id, size);
    std::shared_ptr<State> state = m_state;

    if (auto hit = state->index.find(key); hit != state->index.end()) {
        // Taken out and put back at the newest end: this entry is now the
        // last to be dropped.
        const QByteArray bytes = hit.value()->second;
        state->order.splice(state->order.end(), state->order, hit.value());
        co_return bytes;
    }

    QFuture<Bytes> future = state->pending.value(key);
    if (!state->pending.contains(key)) {
        auto promise = std::make_shared<QPromise<Bytes>>();
        promise->start();
        future = promise->future();
        // Registered before the making starts: a maker that answers at once
        // then finds its own entry to remove.
        state->pending.insert(key, future);
        auto maker = std::make_shared<Maker>(m_maker);
        makeInto(maker, std::move(item), size, [state, key, promise](Bytes bytes) {
            state->pending.remove(key);
            if (bytes)
                state->put(key, *bytes);
            promise->addResult(bytes);
            promise->finish();
        });
    }
    co_return co_await future;
}

} // namespace norvo
