#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "norvo_trash/services/trash_paths.h"
#include "platform/file_system_error.h"
#include "support/plain_user.h"
#include "support/run_sync.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using norvo::FileSystemError;
using norvo::PathStyle;
using norvo::TrashEntity;
using norvo::TrashPaths;
using norvo::test::PlainUser;
using norvo::test::runSync;

namespace {

// ------------------------------------------------------------------ byte-level helpers

// A byte path for a POSIX call; QByteArray concatenations are builders, not C strings.
const char* z(const QByteArray& path)
{
    return path.constData();
}

void writeBytes(const QByteArray& path, const QByteArray& bytes, mode_t mode = 0644)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    ::close(fd);
}

QByteArray readBytes(const QByteArray& path)
{
    QByteArray out;
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return out;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        out.append(buf, n);
    ::close(fd);
    return out;
}

void setMtime(const QByteArray& path, time_t seconds)
{
    const timespec t[2] = {{seconds, 0}, {seconds, 0}};
    ::utimensat(AT_FDCWD, path.constData(), t, AT_SYMLINK_NOFOLLOW);
}

// Everything about a tree that a move must keep: kinds, bytes, link targets,
// permissions and modification times, by byte-exact relative name.
struct Fact
{
    mode_t mode;
    QByteArray content; // file bytes or link target
    time_t mtime;
    bool operator==(const Fact&) const = default;
};
using Tree = std::map<QByteArray, Fact>;

void describe(const QByteArray& path, const QByteArray& rel, Tree& out)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return;
    Fact f{st.st_mode, {}, st.st_mtim.tv_sec};
    if (S_ISREG(st.st_mode))
        f.content = readBytes(path);
    if (S_ISLNK(st.st_mode)) {
        char buf[4096];
        const ssize_t n = ::readlink(path.constData(), buf, sizeof buf);
        f.content = QByteArray(buf, int(n));
    }
    out[rel] = f;
    if (S_ISDIR(st.st_mode)) {
        DIR* d = ::opendir(path.constData());
        while (dirent* e = ::readdir(d)) {
            const QByteArray name = e->d_name;
            if (name != "." && name != "..")
                describe(path + '/' + name, rel + '/' + name, out);
        }
        ::closedir(d);
    }
}

Tree describe(const QString& path)
{
    Tree t;
    describe(TrashPaths::toNative(path), "", t);
    return t;
}

// A temporary folder removed byte-exactly: QTemporaryDir's own clean-up
// goes through QDirIterator, which does not see names that are not UTF-8.
class Scratch
{
public:
    explicit Scratch(const QString& pattern = {})
        : m_dir(pattern.isEmpty() ? std::make_unique<QTemporaryDir>()
                                  : std::make_unique<QTemporaryDir>(pattern))
    {
    }
    ~Scratch()
    {
        // Trees of a plain user may hold read-only folders of the user's own.
        try {
            TrashPaths::removeItemSync(m_dir->path());
        } catch (const FileSystemError&) {
            std::error_code ignored;
            std::filesystem::remove_all(m_dir->path().toStdString(), ignored);
        }
    }
    QString path() const { return m_dir->path(); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

bool existsNoFollow(const QString& path)
{
    struct stat st;
    return ::lstat(TrashPaths::toNative(path).constData(), &st) == 0;
}

const QByteArray kBadName("caf\xe9-\xff\xfe.txt"); // Latin-1 bytes: not UTF-8

// A folder with nested files, a non-UTF-8 name, links to a file, a folder and
// nowhere, a read-only folder, odd permissions and old times: everything a
// move must carry.
QString makeRichTree(const QString& parent)
{
    const QByteArray root = TrashPaths::toNative(parent) + "/Album";
    ::mkdir(root.constData(), 0755);
    ::mkdir(z(root + "/sub"), 0750);
    ::mkdir(z(root + "/sub/deeper"), 0755);
    ::mkdir(z(root + "/sub/read-only"), 0755);
    writeBytes(root + "/a.txt", "alpha");
    writeBytes(root + "/sub/b.bin", QByteArray(200000, 'b'), 0600);
    writeBytes(root + "/sub/deeper/" + kBadName, "latin one");
    writeBytes(root + "/sub/read-only/kept.txt", "kept");
    ::chmod(z(root + "/sub/read-only"), 0555);
    writeBytes(root + "/empty", "");
    ::symlink("a.txt", z(root + "/to_file"));
    ::symlink("sub", z(root + "/to_folder"));
    ::symlink("../../nowhere", z(root + "/sub/dangling"));
    setMtime(root + "/a.txt", 1500000000);
    setMtime(root + "/to_file", 1400000000);
    setMtime(root + "/sub/deeper", 1300000000);
    setMtime(root + "/sub", 1200000000);
    return TrashPaths::fromNative(root);
}

// A temporary folder on another file system than /tmp, for moves across drives.
QString otherFileSystemBase()
{
    struct stat a, b;
    if (::stat("/dev/shm", &a) != 0 || ::stat(QDir::tempPath().toUtf8().constData(), &b) != 0 ||
        a.st_dev == b.st_dev)
        return {};
    return QStringLiteral("/dev/shm");
}

// ------------------------------------------------------------------ text rules

struct PathCase
{
    PathStyle style;
    const char* op;
    const char* a;
    const char* b;
    const char* expected; // "true"/"false" for inside
    const char* name;     // the rule the case pins
};

void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << (c.style == PathStyle::windows ? "windows " : "posix ") << c.op << "(" << c.a << ", "
        << c.b << ")";
}

class PathRules : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(PathRules, GiveTheExpectedText)
{
    const PathCase& c = GetParam();
    const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
    const std::string op = c.op;
    QString got;
    if (op == "nameOf")
        got = TrashPaths::nameOf(a, c.style);
    else if (op == "join")
        got = TrashPaths::join(a, b, c.style);
    else if (op == "inside")
        got = TrashPaths::inside(a, b, c.style) ? QStringLiteral("true") : QStringLiteral("false");
    else if (op == "parentOf")
        got = TrashPaths::parentOf(a, c.style);
    else if (op == "numbered")
        got = TrashPaths::numberedName(a, QString::fromUtf8(c.b).toInt());
    EXPECT_EQ(got.toStdString(), std::string(c.expected));
}

constexpr auto W = PathStyle::windows;
constexpr auto P = PathStyle::posix;

INSTANTIATE_TEST_SUITE_P(
    Windows, PathRules,
    ::testing::Values(
        PathCase{W, "nameOf", R"(C:\a\b\)", "", "b", "NameIgnoresATrailingSeparator"},
        PathCase{W, "nameOf", R"(C:\)", "", "C:", "NameOfADriveRootIsTheDrive"},
        PathCase{W, "nameOf", "plain", "", "plain", "NameOfABareNameIsItself"},
        PathCase{W, "nameOf", "C:/a/b", "", "b", "NameReadsForwardSlashes"},
        PathCase{W, "nameOf", R"(\\)", "", R"(\\)", "NameOfTheNetworkRootIsItself"},
        PathCase{W, "join", R"(C:\)", "x", R"(C:\x)", "JoinToADriveRootAddsNoSecondSeparator"},
        PathCase{W, "join", R"(C:\a)", "x", R"(C:\a\x)", "JoinWritesABackslash"},
        PathCase{W, "join", "C:/a/", "x", "C:/a/x", "JoinKeepsAnEndingForwardSlash"},
        PathCase{W, "inside", R"(C:\Data\x)", "c:/data/", "true", "InsideIgnoresCaseAndSlashKind"},
        PathCase{W, "inside", R"(C:\Database)", R"(C:\Data)", "false", "ALongerNameIsNotInside"},
        PathCase{W, "inside", R"(C:\Data)", R"(c:\data\)", "true", "AFolderIsInsideItself"},
        PathCase{W, "inside", R"(C:\Data\x)", R"(C:\)", "true",
                 "EverythingOnADriveIsInsideItsRoot"},
        PathCase{W, "inside", R"(C:\)", R"(C:\Data)", "false", "ARootIsNotInsideItsFolders"},
        PathCase{W, "inside", R"(D:\Data)", R"(C:\Data)", "false", "AnotherDriveIsNotInside"},
        PathCase{W, "inside", R"(C:\Data\bin\..\..\Windows\x)", R"(C:\Data)", "false",
                 "DotDotThatLeavesTheFolderIsNotInside"},
        PathCase{W, "inside", R"(C:\..\Data\.\x)", R"(c:/data)", "true",
                 "DotDotAboveTheDriveStaysOnTheDrive"},
        PathCase{W, "inside", R"(C:\Data)", R"(C:\Data\x\..)", "true", "TheRootIsResolvedToo"},
        PathCase{W, "parentOf", R"(C:\a\b)", "", R"(C:\a)", "ParentDropsTheLastName"},
        PathCase{W, "parentOf", R"(C:\a)", "", R"(C:\)", "ParentOfATopFolderIsTheDriveRoot"}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Posix, PathRules,
    ::testing::Values(
        PathCase{P, "nameOf", "/home/u/b/", "", "b", "NameIgnoresATrailingSlash"},
        PathCase{P, "nameOf", "/", "", "/", "NameOfTheRootIsTheRoot"},
        PathCase{P, "nameOf", R"(/x/a\b)", "", R"(a\b)", "ABackslashIsPartOfAName"},
        PathCase{P, "join", "/", "x", "/x", "JoinToTheRootAddsNoSecondSlash"},
        PathCase{P, "join", "/a", "x", "/a/x", "JoinAddsASlash"},
        PathCase{P, "join", "/a/", "x", "/a/x", "JoinKeepsAnEndingSlash"},
        PathCase{P, "join", R"(/a\)", "x", R"(/a\/x)",
                 "JoinTakesAnEndingBackslashForPartOfTheName"},
        PathCase{P, "inside", "/data/x", "/data/", "true", "InsideIgnoresATrailingSlash"},
        PathCase{P, "inside", "/data", "/data", "true", "AFolderIsInsideItself"},
        PathCase{P, "inside", "/Data/x", "/data", "false", "InsideMindsCase"},
        PathCase{P, "inside", "/database", "/data", "false", "ALongerNameIsNotInside"},
        PathCase{P, "inside", "/anything/at/all", "/", "true", "EverythingIsInsideTheRoot"},
        PathCase{P, "inside", "/home//u/x", "/home/u", "true", "DoubledSlashesCountAsOne"},
        PathCase{P, "inside", "/data/bin/../../etc/x", "/data", "false",
                 "DotDotThatLeavesTheFolderIsNotInside"},
        PathCase{P, "inside", "/data/bin/.././x", "/data", "true",
                 "DotDotWithinTheFolderStaysInside"},
        PathCase{P, "inside", "/../../data/x", "/data", "true", "DotDotAboveTheRootStaysAtTheRoot"},
        PathCase{P, "inside", "/data", "/data/x/..", "true", "TheRootIsResolvedToo"},
        PathCase{P, "inside", "../data/x", "data", "false",
                 "ARelativePathKeepsWhatItCannotResolve"},
        PathCase{P, "parentOf", "/a/b", "", "/a", "ParentDropsTheLastName"},
        PathCase{P, "parentOf", "/a", "", "/", "ParentOfATopFolderIsTheRoot"},
        PathCase{P, "parentOf", "/a/b/", "", "/a", "ParentIgnoresATrailingSlash"}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    FreeNameRule, PathRules,
    ::testing::Values(PathCase{P, "numbered", "report.pdf", "2", "report (2).pdf",
                               "TheNumberGoesBeforeTheExtension"},
                      PathCase{P, "numbered", "archive.tar.gz", "2", "archive.tar (2).gz",
                               "OnlyTheLastExtensionCounts"},
                      PathCase{P, "numbered", ".profile", "2", ".profile (2)",
                               "ALeadingDotIsNoExtension"},
                      PathCase{P, "numbered", "Photos", "3", "Photos (3)",
                               "ANameWithoutExtensionEndsWithTheNumber"}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST(NativeNames, EveryByteStringSurvivesTheRoundTrip)
{
    const QByteArray cases[] = {
        "plain", "caf\xc3\xa9", kBadName, "\xed\xa0\x80",  // an encoded surrogate is not UTF-8
        "\xf0\x90\x82\x80",                                // U+10080: its low half is in the escape range
        "\xc0\xaf", "tail\xe2\x82", "\x80\x81\x82", "\xf4\x90\x80\x80"};
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        const QString text = TrashPaths::fromNative(bytes);
        EXPECT_EQ(TrashPaths::toNative(text), bytes);
        const bool valid = TrashPaths::isValidUtf8(bytes.constData(), bytes.size());
        EXPECT_EQ(valid, QString::fromUtf8(bytes).toUtf8() == bytes);
        EXPECT_EQ(TrashPaths::displayName(bytes).contains(QChar::ReplacementCharacter), !valid);
    }
}

// ------------------------------------------------------------------ file system

TEST(FreeName, SkipsTakenNamesIncludingDanglingLinks)
{
    Scratch dir;
    const QByteArray d = dir.path().toUtf8();
    writeBytes(d + "/x.txt", "1");
    writeBytes(d + "/x (2).txt", "2");
    ::symlink("missing", z(d + "/link"));
    writeBytes(d + "/.profile", "p");
    EXPECT_EQ(TrashPaths::freeName(dir.path(), "x.txt"), dir.path() + "/x (3).txt");
    EXPECT_EQ(TrashPaths::freeName(dir.path(), "new.txt"), dir.path() + "/new.txt");
    EXPECT_EQ(TrashPaths::freeName(dir.path(), "link"), dir.path() + "/link (2)");
    EXPECT_EQ(TrashPaths::freeName(dir.path(), ".profile"), dir.path() + "/.profile (2)");
}

// A name already as long as the file system takes leaves no room for the
// number: the part before the extension gives way, by whole characters,
// so that the candidate is a name the folder really takes.
TEST(FreeName, ShortensNumberedNamesToFitTheLongestName)
{
    Scratch dir;
    const QByteArray d = TrashPaths::toNative(dir.path());
    const long longest = ::pathconf(d.constData(), _PC_NAME_MAX);
    ASSERT_GT(longest, 32);
    // `unit` repeated to the end of the part before `ext`, letters padding the start.
    auto full = [&](const QByteArray& unit, const QByteArray& ext) -> QByteArray {
        const qsizetype room = longest - ext.size();
        return QByteArray(room % unit.size(), 'a') + unit.repeated(room / unit.size()) + ext;
    };
    const struct
    {
        const char* what;
        QByteArray name;
        QByteArray suffix;
        bool utf8;
    } cases[] = {
        {"letters", full("a", ".pdf"), " (2).pdf", true},
        {"two-byte letters", full("\xc3\xa9", ".pdf"), " (2).pdf", true},
        {"three-byte letters", full("\xe2\x82\xac", ".pdf"), " (2).pdf", true},
        {"surrogate pairs", full("\xf0\x9f\x98\x80", ".pdf"), " (2).pdf", true},
        {"bytes that are not UTF-8", full("\xff\xfe", ".pdf"), " (2).pdf", false},
        {"no extension", full("\xf0\x9f\x98\x80", ""), " (2)", true},
        {"an extension too long to keep", "a." + QByteArray(longest - 2, 'x'), " (2)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.name.size(), longest);
        writeBytes(d + '/' + c.name, "taken");
        const QByteArray got =
            TrashPaths::toNative(TrashPaths::freeName(dir.path(), TrashPaths::fromNative(c.name)));
        ASSERT_TRUE(got.startsWith(QByteArray(d + '/')));
        const QByteArray name = got.mid(d.size() + 1);
        EXPECT_LE(name.size(), longest);
        EXPECT_GT(name.size(), longest - 4); // as long as whole characters allow
        EXPECT_TRUE(name.endsWith(c.suffix));
        EXPECT_TRUE(c.name.startsWith(name.chopped(c.suffix.size())));
        if (c.utf8)
            EXPECT_TRUE(TrashPaths::isValidUtf8(name.constData(), name.size()));
        const int fd = ::open(got.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        EXPECT_GE(fd, 0) << std::strerror(errno);
        ::close(fd);
    }
}

// A place that an index names (edited by hand, or from another machine)
// may read as inside the root and still lead out of it through a link.
TEST(LandsInside, ResolvesTheLinksOnTheWayAsTheSystemWill)
{
    Scratch dir;
    const QByteArray d = TrashPaths::toNative(dir.path());
    for (const char* folder : {"/root", "/root/sub", "/root/a", "/root/a/b", "/elsewhere"})
        ::mkdir(z(d + folder), 0755);
    ::symlink(z(d + "/elsewhere"), z(d + "/root/out"));
    ::symlink("sub", z(d + "/root/in"));
    ::symlink("nowhere", z(d + "/root/dangling"));
    ::symlink("../..", z(d + "/root/a/b/up"));
    ::symlink("root", z(d + "/root_link"));
    const struct
    {
        const char* path;
        const char* root;
        bool lands;
    } cases[] = {
        {"root/sub/x", "root", true},
        {"root/new/deeper/x", "root", true}, // missing folders are made on the way
        {"root/in/x", "root", true},         // a link that stays inside
        {"root_link/sub/x", "root_link", true},
        {"root/out", "root", true}, // the last name is replaced, never followed
        {"root/out/x", "root", false},
        {"root/out/new/x", "root", false},
        {"root/dangling/x", "root", false},
        {"root/sub/../../elsewhere/x", "root", false},
        // ".." after a link climbs from where the link leads, not from its name.
        {"root/a/b/up/new/../../../../x", "root", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(TrashPaths::landsInside(dir.path() + '/' + c.path, dir.path() + '/' + c.root),
                  c.lands);
    }
}

// A trashed folder may hold folders the user made read-only, or closed
// entirely: erasing opens them, as they are the user's own, and follows no
// link out of the tree.
TEST(RemoveItem, ErasesLockedFoldersOfTheUsersOwnWithoutFollowingLinks)
{
    Scratch dir;
    PlainUser user(dir.path());
    ASSERT_TRUE(user.permissionsApply());
    const QByteArray d = TrashPaths::toNative(dir.path());
    ::mkdir(z(d + "/outside"), 0755);
    writeBytes(d + "/outside/keep.txt", "keep");
    ::chmod(z(d + "/outside"), 0555);
    const QByteArray top = d + "/Trashed";
    for (const char* folder : {"", "/ro", "/ro/ro2", "/closed", "/unsearchable"})
        ::mkdir(z(top + folder), 0755);
    for (const char* file : {"/ro/ro2/f", "/ro/g", "/closed/h", "/unsearchable/i"})
        writeBytes(top + file, "x");
    ::symlink(z(d + "/outside"), z(top + "/ro/to_outside"));
    ::symlink(z(d + "/outside/keep.txt"), z(top + "/to_file"));
    const struct
    {
        const char* folder;
        mode_t mode;
    } locks[] = {
        {"/ro/ro2", 0555}, {"/ro", 0555}, {"/closed", 0}, {"/unsearchable", 0600}, {"", 0555}};
    for (const auto& lock : locks)
        ::chmod(z(top + lock.folder), lock.mode);
    const Tree outside = describe(dir.path() + "/outside");

    runSync(TrashPaths::removeItem(TrashPaths::fromNative(top)));
    EXPECT_FALSE(existsNoFollow(TrashPaths::fromNative(top)));
    EXPECT_EQ(describe(dir.path() + "/outside"), outside);
}

// The folder holding the item is not being removed, so it is not opened,
// even when it is the user's own; the failure names the item.
TEST(RemoveItem, FailsNamingTheItemAndLeavesItsFolderAsItIs)
{
    Scratch dir;
    PlainUser user(dir.path());
    ASSERT_TRUE(user.permissionsApply());
    const QByteArray locked = TrashPaths::toNative(dir.path()) + "/locked";
    ::mkdir(z(locked), 0755);
    writeBytes(locked + "/item", "x");
    ::chmod(z(locked), 0555);
    try {
        runSync(TrashPaths::removeItem(dir.path() + "/locked/item"));
        ADD_FAILURE() << "no error";
    } catch (const FileSystemError& e) {
        EXPECT_EQ(e.code(), EACCES);
        EXPECT_EQ(e.path().toStdString(), QString(dir.path() + "/locked/item").toStdString());
    }
    struct stat st;
    ASSERT_EQ(::lstat(z(locked), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0555u);
    EXPECT_EQ(readBytes(locked + "/item"), "x");
}

TEST(Entity, SeesLinksWithoutFollowingThem)
{
    Scratch dir;
    const QByteArray d = dir.path().toUtf8();
    ::mkdir(z(d + "/f"), 0755);
    writeBytes(d + "/x", "x");
    ::symlink("f", z(d + "/lf"));
    struct Case
    {
        const char* name;
        TrashEntity::Kind kind;
        bool link;
    } cases[] = {{"f", TrashEntity::Kind::folder, false},
                 {"x", TrashEntity::Kind::file, false},
                 {"lf", TrashEntity::Kind::file, true},
                 {"none", TrashEntity::Kind::none, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TrashEntity e = TrashPaths::entity(dir.path() + "/" + c.name);
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.link, c.link);
    }
}

// A move within one file system and a move across file systems both keep
// every byte, name, link, permission and time, and leave no source behind.
// As a plain user, whose read-only folders refuse changes until opened.
TEST(Relocate, MovesWholeTreesWithinAndAcrossFileSystems)
{
    Scratch here;
    PlainUser user(here.path());
    ASSERT_TRUE(user.permissionsApply());
    const QString other = otherFileSystemBase();
    ASSERT_FALSE(other.isEmpty()) << "/dev/shm is expected to be another file system";
    Scratch there(other + "/norvo_relocate_XXXXXX");
    for (const QString& targetBase : {here.path(), there.path()}) {
        SCOPED_TRACE(targetBase.toStdString());
        Scratch source;
        const QString from = makeRichTree(source.path());
        const Tree before = describe(from);
        const QString to = targetBase + "/moved/deeper/Album";
        runSync(TrashPaths::relocate(from, to));
        EXPECT_FALSE(existsNoFollow(from));
        EXPECT_EQ(describe(to), before);
    }
}

TEST(Relocate, MovesASingleLinkAcrossFileSystemsAsALink)
{
    Scratch here;
    Scratch there(otherFileSystemBase() + "/norvo_relocate_XXXXXX");
    const QByteArray link = here.path().toUtf8() + "/ln";
    ::symlink("/etc/hostname", z(link));
    runSync(TrashPaths::relocate(here.path() + "/ln", there.path() + "/ln"));
    const Tree t = describe(there.path() + "/ln");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_TRUE(S_ISLNK(t.begin()->second.mode));
    EXPECT_EQ(t.begin()->second.content, "/etc/hostname");
    EXPECT_FALSE(existsNoFollow(here.path() + "/ln"));
}

TEST(Relocate, RefusesWhatWouldLoseOrDamageData)
{
    Scratch dir;
    const QByteArray d = dir.path().toUtf8();
    writeBytes(d + "/a", "mine");
    writeBytes(d + "/b", "also mine");
    ::mkdir(z(d + "/f"), 0755);
    struct Case
    {
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"gone", "x", "It is gone"},
        {"a", "b", "File exists"},  // never overwrites
        {"f", "f/inner", "Cannot move a folder into itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        const Tree before = describe(dir.path());
        try {
            runSync(TrashPaths::relocate(dir.path() + "/" + c.from, dir.path() + "/" + c.to));
            ADD_FAILURE() << "no error";
        } catch (const FileSystemError& e) {
            EXPECT_EQ(e.message().toStdString(), c.message);
        }
        EXPECT_EQ(describe(dir.path()), before);
    }
}

// However a copy across file systems fails, the source stays as it was and
// no partial copy is left at the target, read-only folders of it included.
TEST(Relocate, AFailedCrossDeviceCopyKeepsTheSourceAndLeavesNoTarget)
{
    Scratch home;
    PlainUser user(home.path());
    ASSERT_TRUE(user.permissionsApply());
    Scratch there(otherFileSystemBase() + "/norvo_relocate_XXXXXX");
    struct Case
    {
        const char* name;
        std::function<void(const QString& from, const QByteArray& target)> onCopy;
        const char* message;
    } cases[] = {
        {"a failure midway",
         [](const QString&, const QByteArray& target) {
             if (target.endsWith("/sub/b.bin"))
                 throw FileSystemError("No space left on device", QString::fromUtf8(target), ENOSPC);
         },
         "No space left on device"},
        {"the source gains a file after its folder was read",
         [](const QString& from, const QByteArray& target) {
             // The top folder's listing is taken before its subfolders are copied.
             if (target.endsWith(kBadName))
                 writeBytes(TrashPaths::toNative(from) + "/late.txt", "late");
         },
         "The copy does not match the original"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch source;
        const QString from = makeRichTree(source.path());
        const QString to = there.path() + "/Album";
        TrashPaths::setCopyHookForTesting(
            [&](const QByteArray& target) { c.onCopy(from, target); });
        Tree before;
        try {
            before = describe(from);
            runSync(TrashPaths::relocate(from, to));
            ADD_FAILURE() << "no error";
        } catch (const FileSystemError& e) {
            EXPECT_EQ(e.message().toStdString(), c.message);
        }
        TrashPaths::setCopyHookForTesting({});
        Tree after = describe(from);
        if (after.erase(QByteArray("/late.txt")) == 1)
            after[QByteArray()].mtime = before[QByteArray()].mtime; // the new file touched its folder
        EXPECT_EQ(after, before);
        EXPECT_FALSE(existsNoFollow(to));
    }
}

TEST(Relocate, StopsBeforeChangingAnythingWhenATreeHoldsAPipe)
{
    Scratch there(otherFileSystemBase() + "/norvo_relocate_XXXXXX");
    Scratch source;
    const QString from = makeRichTree(source.path());
    ::mkfifo(TrashPaths::toNative(from + "/sub/pipe").constData(), 0644);
    int created = 0;
    TrashPaths::setCopyHookForTesting([&](const QByteArray&) { ++created; });
    const Tree before = describe(from);
    EXPECT_THROW(runSync(TrashPaths::relocate(from, there.path() + "/Album")), FileSystemError);
    TrashPaths::setCopyHookForTesting({});
    EXPECT_EQ(created, 0);
    EXPECT_EQ(describe(from), before);
    EXPECT_FALSE(existsNoFollow(there.path() + "/Album"));
}

// Where the source cannot be removed whole, a move across file systems
// would end with the files split between the two places: it is refused
// before anything is copied, naming the folder that refuses.
struct Blocked
{
    const char* name;
    // Items of another user: made by root, before the test turns into the
    // plain user, in a folder of root's own (the plain user's folder and
    // all it holds are handed to the plain user). Null when all is the
    // user's, made by `asUser` in the user's folder.
    std::function<void(const QByteArray& base)> asRoot;
    std::function<void(const QByteArray& base)> asUser;
    const char* from;    // under the base
    const char* refuser; // under the base; empty for the base itself
};

void PrintTo(const Blocked& c, std::ostream* os)
{
    *os << c.name;
}

class RelocateBlocked : public ::testing::TestWithParam<Blocked>
{
};

TEST_P(RelocateBlocked, ChangesNothingAndNamesTheFolderThatRefuses)
{
    const Blocked& c = GetParam();
    const QString other = otherFileSystemBase();
    ASSERT_FALSE(other.isEmpty()) << "/dev/shm is expected to be another file system";
    if (c.asRoot && ::geteuid() != 0)
        GTEST_SKIP() << "items of another user can only be made as root";
    Scratch dir;
    Scratch roots;
    const QByteArray base = TrashPaths::toNative((c.asRoot ? roots : dir).path());
    if (c.asRoot)
        c.asRoot(base);
    PlainUser user(dir.path());
    ASSERT_TRUE(user.permissionsApply());
    if (c.asUser)
        c.asUser(base);
    Scratch there(other + "/norvo_relocate_XXXXXX");
    const QString from = TrashPaths::fromNative(base + '/' + c.from);
    const Tree before = describe(from);
    ASSERT_GT(before.size(), 1u);
    int copied = 0;
    TrashPaths::setCopyHookForTesting([&](const QByteArray&) { ++copied; });
    try {
        runSync(TrashPaths::relocate(from, there.path() + "/new/Album"));
        ADD_FAILURE() << "no error";
    } catch (const FileSystemError& e) {
        EXPECT_EQ(e.message().toStdString(), "Permission denied");
        const QByteArray refuser = *c.refuser ? QByteArray(base + '/' + c.refuser) : base;
        EXPECT_EQ(TrashPaths::toNative(e.path()).toStdString(), refuser.toStdString());
    }
    TrashPaths::setCopyHookForTesting({});
    EXPECT_EQ(copied, 0);
    EXPECT_EQ(describe(from), before);
    EXPECT_FALSE(existsNoFollow(there.path() + "/new")); // not even the folders on the way
}

INSTANTIATE_TEST_SUITE_P(
    Relocate, RelocateBlocked,
    ::testing::Values(Blocked{"ItsFolderIsReadOnly",
                              {},
                              [](const QByteArray& base) {
                                  ::mkdir(z(base + "/parent"), 0755);
                                  makeRichTree(TrashPaths::fromNative(base + "/parent"));
                                  ::chmod(z(base + "/parent"), 0555);
                              },
                              "parent/Album",
                              "parent"},
                      Blocked{"AFolderInsideIsAnotherUsersAndNotWritable",
                              [](const QByteArray& base) {
                                  ::chmod(z(base), 0777);
                                  ::mkdir(z(base + "/Album"), 0777);
                                  ::chmod(z(base + "/Album"), 0777);
                                  writeBytes(base + "/Album/mine.txt", "mine");
                                  ::mkdir(z(base + "/Album/theirs"), 0755);
                                  writeBytes(base + "/Album/theirs/file", "theirs");
                              },
                              {},
                              "Album",
                              "Album/theirs"},
                      Blocked{"ItsFolderIsStickyAndAnotherUsersAsIsTheItem",
                              [](const QByteArray& base) {
                                  ::chmod(z(base), 01777);
                                  ::mkdir(z(base + "/Album"), 0777);
                                  ::chmod(z(base + "/Album"), 0777);
                                  writeBytes(base + "/Album/file", "file");
                              },
                              {},
                              "Album",
                              ""}),
    [](const ::testing::TestParamInfo<Blocked>& info) { return std::string(info.param.name); });

// Should the tree change between that check and the removal, so that the
// removal stops half way, the verified copy puts back what was removed (and
// the modes of the folders opened for it), then the copy goes: the tree is
// whole where it was, and only there.
TEST(Relocate, AFailedRemovalPutsTheSourceBackWholeAndLeavesNoTarget)
{
    Scratch dir;
    PlainUser user(dir.path());
    ASSERT_TRUE(user.permissionsApply());
    Scratch there(otherFileSystemBase() + "/norvo_relocate_XXXXXX");
    const QByteArray parent = TrashPaths::toNative(dir.path()) + "/parent";
    ::mkdir(z(parent), 0755);
    const QString from = makeRichTree(TrashPaths::fromNative(parent));
    const Tree before = describe(from);
    int copied = 0;
    // Once the check has passed, the folder holding the source turns read-only.
    TrashPaths::setCopyHookForTesting([&](const QByteArray&) {
        if (copied++ == 0)
            ::chmod(z(parent), 0555);
    });
    try {
        runSync(TrashPaths::relocate(from, there.path() + "/Album"));
        ADD_FAILURE() << "no error";
    } catch (const FileSystemError& e) {
        EXPECT_EQ(e.message().toStdString(), "Permission denied");
        EXPECT_EQ(e.path().toStdString(), from.toStdString());
    }
    TrashPaths::setCopyHookForTesting({});
    EXPECT_GT(copied, 1);
    EXPECT_EQ(describe(from), before);
    EXPECT_FALSE(existsNoFollow(there.path() + "/Album"));
}

TEST(CopyItem, CopiesTreesByteExactlyAndRefusesToCopyIntoItself)
{
    Scratch dir;
    const QString from = makeRichTree(dir.path());
    const Tree before = describe(from);
    runSync(TrashPaths::copyItem(TrashPaths::entity(from), dir.path() + "/Copy"));
    EXPECT_EQ(describe(dir.path() + "/Copy"), before);
    EXPECT_EQ(describe(from), before);

    // Also when a link on the way leads back into the folder.
    ::symlink("Album", TrashPaths::toNative(dir.path() + "/to_album").constData());
    const QString intoTargets[] = {from + "/sub/Again", dir.path() + "/to_album/sub/Again"};
    for (const QString& into : intoTargets) {
        SCOPED_TRACE(into.toStdString());
        try {
            runSync(TrashPaths::copyItem(TrashPaths::entity(from), into));
            ADD_FAILURE() << "no error";
        } catch (const FileSystemError& e) {
            EXPECT_EQ(e.message().toStdString(), "Cannot copy a folder into itself");
        }
        EXPECT_EQ(describe(from), before);
    }
    // An existing target is never overwritten.
    EXPECT_THROW(runSync(TrashPaths::copyItem(TrashPaths::entity(from + "/a.txt"),
                                              dir.path() + "/Copy/empty")),
                 FileSystemError);
    EXPECT_EQ(readBytes(TrashPaths::toNative(dir.path() + "/Copy/empty")), QByteArray());
}

} // namespace
