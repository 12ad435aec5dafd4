/*
 * Finds out when photos, videos and recordings were taken, and remembers the answers in a file so
 * that unchanged media need not be read again. Images go through libexif; video and audio files
 * are tried as Matroska first and then as MP4-style boxes, jumping from one head to the next. The
 * constructor loads the stored answers into m_known, takenOf answers from there or reads the media
 * file, and every path it is asked for goes into m_used. save then makes m_used the new store, so
 * it belongs after a full pass: paths not asked for since the last save are dropped.
 */
#include "norvo_media_library/capture_times.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QTimeZone>

#include <libexif/exif-data.h>
#include <libexif/exif-loader.h>

#include "platform/atomic_file.h"
#include "platform/debug_log.h"

namespace norvo {

namespace {

// "YYYY:MM:DD HH:MM:SS" as cameras write it; an offset like "+02:00" when
// the camera knew its time zone.
std::optional<qint64> parseExifDate(const QByteArray& text, const QByteArray& offset)
{
    // The first 19 characters are exactly the date and time, so anything after them is ignored. A
    // blank date such as 0000:00:00 is not valid and gives no result.
    const QDateTime local =
        QDateTime::fromString(QString::fromLatin1(text.left(19)), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    if (!local.isValid() || local.date().year() < 1900)
        return std::nullopt;
    // For "-03:30" the hours are read at index 1 and the minutes at index 4, giving -(3 * 3600 +
    // 30 * 60) = -12600 seconds.
    if (offset.size() >= 6 && (offset[0] == '+' || offset[0] == '-')) {
        const int sign = offset[0] == '-' ? -1 : 1;
        const int hours = offset.mid(1, 2).toInt();
        const int minutes = offset.mid(4, 2).toInt();
        QDateTime withOffset(local.date(), local.time(),
                             QTimeZone(sign * (hours * 3600 + minutes * 60)));
        if (withOffset.isValid())
            return withOffset.toMSecsSinceEpoch();
    }
    // Without a usable offset the time is taken in this computer's zone, so the same photo can
    // give another instant on a computer set to a different one.
    return QDateTime(local.date(), local.time(), Qt::LocalTime).toMSecsSinceEpoch();
}

// A missing or empty tag gives an empty text, which parseExifDate turns into no date, so callers
// need no check of their own.
QByteArray exifText(ExifData* data, ExifIfd ifd, ExifTag tag)
{
    ExifEntry* entry = exif_content_get_entry(data->ifd[ifd], tag);
    if (!entry || !entry->data || entry->size == 0)
        return {};
    // ASCII entries carry their terminating zero inside `size`.
    QByteArray text(reinterpret_cast<const char*>(entry->data), int(entry->size));
    const int zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    return text.trimmed();
}

// The offset tags of EXIF 2.31 are not named by every libexif version.
constexpr ExifTag kOffsetTimeOriginal = ExifTag(0x9011);

// unique_ptr calls this only for a pointer that is not null, so a failed fopen never reaches
// fclose.
struct FileCloser
{
    void operator()(FILE* file) const { std::fclose(file); }
};

quint32 be32(const unsigned char* p)
{
    // Each byte is widened before the shift; as a plain int, a first byte of 0x80 or more would be
    // shifted into the sign bit.
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

quint64 be64(const unsigned char* p)
{
    return (quint64(be32(p)) << 32) | be32(p + 4);
}

// Finds the box `type` among the boxes from `from` to `to`, returning the
// offset and size of its content.
bool findBox(FILE* file, qint64 from, qint64 to, const char* type, qint64& contentAt, qint64& contentSize)
{
    qint64 at = from;
    while (at + 8 <= to) {
        unsigned char head[16];
        if (std::fseek(file, long(at), SEEK_SET) != 0 || std::fread(head, 1, 8, file) != 8)
            return false;
        // A box starts with four bytes of size, which count the head as well, and four of type. A
        // 32-byte box at 0 therefore puts the next head at 32.
        qint64 size = be32(head);
        qint64 headSize = 8;
        // Size 1 means that the real size follows the type as 64 bits; size 0 means that the box
        // runs to the end of the range.
        if (size == 1) {
            if (std::fread(head + 8, 1, 8, file) != 8)
                return false;
            size = qint64(be64(head + 8));
            headSize = 16;
        } else if (size == 0) {
            size = to - at;
        }
        // A size below the head's own length, or a 64-bit one that turned negative, would keep the
        // search in place or send it backwards.
        if (size < headSize || at + size > to)
            return false;
        if (std::memcmp(head + 4, type, 4) == 0) {
            contentAt = at + headSize;
            contentSize = size - headSize;
            return true;
        }
        at += size;
    }
    return false;
}

// Matroska (and WebM) elements: an ID and a size, each a variable-length
// number whose first byte's leading zeros say how many bytes follow.
constexpr quint32 kEbmlHeader = 0x1A45DFA3;
// IDs are written with their length bits included: 0x18 begins with three zero bits, so the ID has
// four bytes. readElement keeps those bits, which lets the values be compared directly.
constexpr quint32 kSegment = 0x18538067;
constexpr quint32 kInfo = 0x1549A966;
constexpr quint32 kDateUtc = 0x4461;
constexpr quint32 kCluster = 0x1F43B675;

struct Element
{
    quint32 id = 0;
    qint64 contentAt = 0;
    // -1: the size is unknown (a file written live), the element runs to its parent's end.
    qint64 size = -1;
};

// Reads the element head at `at`; false at the end or on a malformed head.
bool readElement(FILE* file, qint64 at, Element& element)
{
    // Room for the longest head: four bytes of ID and eight of size.
    unsigned char head[12];
    if (std::fseek(file, long(at), SEEK_SET) != 0 || std::fread(head, 1, 1, file) != 1 || head[0] == 0)
        return false;
    const int idLength = std::countl_zero(head[0]) + 1;
    // Reads the rest of the ID and, with the same call, the first byte of the size.
    if (idLength > 4 || std::fread(head + 1, 1, idLength, file) != size_t(idLength))
        return false;
    element.id = 0;
    for (int i = 0; i < idLength; ++i)
        element.id = element.id << 8 | head[i];
    const unsigned char first = head[idLength];
    // A zero byte would mean a size longer than the eight bytes allowed.
    if (first == 0)
        return false;
    const int sizeLength = std::countl_zero(first) + 1;
    if (sizeLength > 1 && std::fread(head + idLength + 1, 1, sizeLength - 1, file) != size_t(sizeLength - 1))
        return false;
    // The length bit is masked out of a size, unlike an ID. 0x88 is one byte long and means 8;
    // 0x40 0x02 is two bytes long and means 2.
    quint64 size = first & (0xFFu >> sizeLength);
    bool allOnes = size == (0xFFu >> sizeLength);
    for (int i = 1; i < sizeLength; ++i) {
        const unsigned char byte = head[idLength + i];
        size = size << 8 | byte;
        allOnes = allOnes && byte == 0xFF;
    }
    element.contentAt = at + idLength + sizeLength;
    // All value bits set is the mark for an unknown size. Any other size has at most 56 bits and
    // so fits a qint64.
    element.size = allOnes ? -1 : qint64(std::min<quint64>(size, quint64(1) << 56));
    return true;
}

// The child of [from, to) with `id`, looking at no more than a few dozen
// elements and never into the media: the Info element comes before the
// first cluster.
std::optional<Element> findElement(FILE* file, qint64 from, qint64 to, quint32 id)
{
    qint64 at = from;
    for (int looked = 0; looked < 64 && at < to; ++looked) {
        Element element;
        if (!readElement(file, at, element) || element.id == kCluster)
            return std::nullopt;
        // An element of unknown size takes up the rest of its parent, so nothing after it can be
        // found at this level.
        if (element.size < 0)
            element.size = to - element.contentAt;
        if (element.contentAt + element.size > to)
            return std::nullopt;
        if (element.id == id)
            return element;
        // A head is at least two bytes long, so even an empty element moves the search forward.
        at = element.contentAt + element.size;
    }
    return std::nullopt;
}

// The segment's date: signed nanoseconds since 2001-01-01 UTC.
std::optional<qint64> matroskaTaken(FILE* file, qint64 end)
{
    // The way to the date is the file header, the segment beside it, Info inside that, and the
    // date inside Info. Any other kind of file already fails at the header, and movieTaken goes on
    // to look for boxes.
    Element header;
    if (!readElement(file, 0, header) || header.id != kEbmlHeader || header.size < 0)
        return std::nullopt;
    const auto segment = findElement(file, header.contentAt + header.size, end, kSegment);
    if (!segment)
        return std::nullopt;
    const auto info = findElement(file, segment->contentAt, segment->contentAt + segment->size, kInfo);
    if (!info)
        return std::nullopt;
    const auto date = findElement(file, info->contentAt, info->contentAt + info->size, kDateUtc);
    unsigned char bytes[8];
    if (!date || date->size != 8 || std::fseek(file, long(date->contentAt), SEEK_SET) != 0 ||
        std::fread(bytes, 1, 8, file) != 8)
        return std::nullopt;
    // The cast gives the number its sign back; dates before 2001 are negative.
    const auto nanoseconds = qint64(be64(bytes));
    // Zero is what a muxer that does not know the date leaves.
    if (nanoseconds == 0)
        return std::nullopt;
    constexpr qint64 k2001Ms = 978307200000;
    // Division rounds towards zero, so negative values with a remainder need one less to round
    // down: -1500000 ns gives -1 and becomes -2 ms.
    return k2001Ms + nanoseconds / 1000000 - (nanoseconds % 1000000 < 0 ? 1 : 0);
}

} // namespace

std::optional<qint64> CaptureTimes::exifTaken(const QByteArray& nativePath)
{
    std::unique_ptr<ExifData, decltype(&exif_data_unref)> data(exif_data_new_from_file(nativePath.constData()),
                                                               &exif_data_unref);
    if (!data)
        return std::nullopt;
    const QByteArray offset = exifText(data.get(), EXIF_IFD_EXIF, kOffsetTimeOriginal);
    // Tried in order of trust: when the picture was taken, when it was digitised, and last the
    // general date, which programs may change when they save the file.
    for (const auto& [ifd, tag] : std::array<std::pair<ExifIfd, ExifTag>, 3>{{
             {EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL},
             {EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_DIGITIZED},
             {EXIF_IFD_0, EXIF_TAG_DATE_TIME},
         }}) {
        // The offset tag belongs to the original date alone; the other two are read as local time.
        if (const auto taken = parseExifDate(exifText(data.get(), ifd, tag),
                                             tag == EXIF_TAG_DATE_TIME_ORIGINAL ? offset : QByteArray()))
            return taken;
    }
    return std::nullopt;
}

std::optional<qint64> CaptureTimes::movieTaken(const QByteArray& nativePath)
{
    std::unique_ptr<FILE, FileCloser> file(std::fopen(nativePath.constData(), "rb"));
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
        return std::nullopt;
    // Should ftell fail, end is -1 and both searches get an empty range.
    const qint64 end = std::ftell(file.get());
    if (const auto taken = matroskaTaken(file.get(), end))
        return taken;
    qint64 moovAt = 0, moovSize = 0, mvhdAt = 0, mvhdSize = 0;
    // The movie header sits before or after the media data; the box sizes
    // let both be found without reading the media.
    if (!findBox(file.get(), 0, end, "moov", moovAt, moovSize) ||
        !findBox(file.get(), moovAt, moovAt + moovSize, "mvhd", mvhdAt, mvhdSize) || mvhdSize < 12)
        return std::nullopt;
    // One version byte, three bytes of flags and then the creation time, in eight bytes for
    // version 1 and four otherwise. Twelve bytes cover both.
    unsigned char header[12];
    if (std::fseek(file.get(), long(mvhdAt), SEEK_SET) != 0 || std::fread(header, 1, 12, file.get()) != 12)
        return std::nullopt;
    const quint64 seconds = header[0] == 1 ? be64(header + 4) : be32(header + 4);
    // Seconds since 1904 in UTC; zero is what muxers write when they do not know.
    constexpr qint64 k1904To1970 = 2082844800;
    // Dates up to 1970 are dropped along with zero, and so are 64-bit values that turn negative in
    // the cast.
    if (seconds == 0 || qint64(seconds) <= k1904To1970)
        return std::nullopt;
    // 3786912000 seconds since 1904 become 1704067200 since 1970, the start of 2024 in UTC, and
    // then milliseconds.
    return (qint64(seconds) - k1904To1970) * 1000;
}

std::optional<qint64> CaptureTimes::readTaken(const QByteArray& nativePath, CameraKind kind)
{
    switch (kind) {
    case CameraKind::image:
        return exifTaken(nativePath);
    case CameraKind::video:
    // Audio recordings can use the same containers as video, so the same search serves both.
    case CameraKind::audio:
        return movieTaken(nativePath);
    }
    return std::nullopt;
}

namespace {
constexpr quint32 kMagic = 0x4e504354; // "NPCT"
// The constructor ignores a file with any other version, so raising this after a change of the
// record layout costs one fresh read of the media.
constexpr quint32 kVersion = 1;
} // namespace

CaptureTimes::CaptureTimes(QString file) : m_file(std::move(file))
{
    QFile in(m_file);
    // A missing file simply leaves the store empty, and every time is then read anew.
    if (!in.open(QIODevice::ReadOnly))
        return;
    QDataStream stream(&in);
    quint32 magic = 0, version = 0;
    qint64 count = 0;
    stream >> magic >> version >> count;
    if (magic != kMagic || version != kVersion || count < 0) {
        debugLog(QStringLiteral("media library file"), QStringLiteral("capture times not readable: ") + m_file);
        return;
    }
    // The count comes from the file, so the room reserved up front is capped; the loop below may
    // still load more than that.
    m_known.reserve(int(qMin<qint64>(count, 1'000'000)));
    for (qint64 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        QByteArray path;
        Known known;
        stream >> path >> known.size >> known.modifiedNs >> known.taken;
        // Checked again after reading, so that a record cut off by the end of the file is not
        // stored; the ones before it are kept.
        if (stream.status() == QDataStream::Ok)
            m_known.insert(path, known);
    }
}

qint64 CaptureTimes::takenOf(const QByteArray& nativePath, CameraKind kind, qint64 size, qint64 modifiedNs)
{
    const auto found = m_known.constFind(nativePath);
    // A stored time holds only while both size and modification time are the same; otherwise the
    // file is read again.
    if (found != m_known.constEnd() && found->size == size && found->modifiedNs == modifiedNs) {
        m_used.insert(nativePath, *found);
        return found->taken;
    }
    ++m_read;
    m_dirty = true;
    // A file without a readable date gets its modification time in milliseconds. That is stored
    // like a real date, so the file is not searched again until it changes.
    const qint64 taken = readTaken(nativePath, kind).value_or(modifiedNs / 1'000'000);
    m_used.insert(nativePath, Known{size, modifiedNs, taken});
    return taken;
}

void CaptureTimes::save()
{
    // If nothing was read, every used entry came from m_known, so equal counts mean equal
    // contents. A smaller count means that some paths were not asked for, and the file is written
    // again without them.
    if (!m_dirty && m_used.size() == m_known.size()) {
        m_used.clear();
        return;
    }
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << kMagic << kVersion << qint64(m_used.size());
        for (auto it = m_used.cbegin(); it != m_used.cend(); ++it)
            stream << it.key() << it->size << it->modifiedNs << it->taken;
    }
    writeFileAtomically(m_file, bytes);
    m_known = std::move(m_used);
    // A moved-from container has no promised contents, so it is given a fresh empty one for the
    // next pass.
    m_used = {};
    m_dirty = false;
}

} // namespace norvo
