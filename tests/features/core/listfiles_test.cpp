// Damaged list files: each loads what it can and stays on disk as it was until the user
// changes the list.
#include "features/core/aliasstore.h"
#include "features/core/ignorelist.h"
#include "features/core/listfile.h"
#include "features/core/urlcatcher.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

#include <sys/stat.h>

namespace kivo {
namespace {

enum class Kind { Ignores, Urls, Aliases };

// Keeps NUL bytes inside a literal, where the plain QByteArray constructor would stop at the first
// one. N counts the closing NUL too, hence N - 1.
template<std::size_t N> QByteArray raw(const char (&text)[N])
{
    return QByteArray(text, qsizetype(N - 1));
}

// Pseudo-random bytes from a fixed seed, so a failing run can be repeated exactly. The state wraps
// at 32 bits, and the top byte is used because the low bits of such a generator repeat after short
// periods.
QByteArray garbage(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 12345;
    for (char &c : bytes) {
        state = state * 1103515245u + 12345u;
        c = char(state >> 24);
    }
    return bytes;
}

struct BadFileCase
{
    const char *name;
    Kind kind;
    // A function rather than the bytes, so that the 10 MiB of garbage are built when the case runs
    // and not when the cases are registered. It is empty in the sparse cases, which must not call
    // it.
    std::function<QByteArray()> content;
    qsizetype loaded;      // rules, entries or aliases read; -1: any number
    qint64 sparseSize = 0; // when set, the file is this large instead (all NULs)
};

class DamagedListFile : public ::testing::TestWithParam<BadFileCase>
{
};

QString fileName(Kind kind)
{
    switch (kind) {
    case Kind::Ignores:
        return QStringLiteral("ignores.dat");
    case Kind::Urls:
        return QStringLiteral("urlcatcher.dat");
    case Kind::Aliases:
        break;
    }
    return QStringLiteral("aliases.dat");
}

TEST_P(DamagedListFile, LoadsWhatItCanAndKeepsTheFile)
{
    const BadFileCase &c = GetParam();
    QTemporaryDir dir;
    QString path = dir.filePath(fileName(c.kind));
    QByteArray before;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        if (c.sparseSize > 0) {
            ASSERT_TRUE(file.resize(c.sparseSize));
        } else {
            before = c.content();
            file.write(before);
        }
    }
    const auto unchanged = [&] {
        QFile file(path);
        if (c.sparseSize > 0)
            return file.size() == c.sparseSize;
        return file.open(QIODevice::ReadOnly) && file.readAll() == before;
    };

    switch (c.kind) {
    case Kind::Ignores: {
        IgnoreList list(dir.path());
        EXPECT_FALSE(list.load());
        if (c.loaded >= 0) {
            EXPECT_EQ(list.rules().size(), c.loaded);
        }
        EXPECT_FALSE(list.IsIgnored("someone", ""));
        EXPECT_TRUE(unchanged());
        const qsizetype count = list.rules().size();
        ASSERT_TRUE(list.add("new", "n@h"));
        IgnoreList again(dir.path());
        EXPECT_TRUE(again.load());
        EXPECT_EQ(again.rules().size(), count + 1);
        break;
    }
    case Kind::Urls: {
        UrlCatcher urls(dir.path());
        EXPECT_FALSE(urls.load());
        if (c.loaded >= 0) {
            EXPECT_EQ(urls.entries().size(), c.loaded);
        }
        // The damaged file is kept aside as it was; the new one holds what could be read and
        // then what is caught.
        ASSERT_EQ(urls.setAsidePath(), path + QStringLiteral(".damaged"));
        EXPECT_TRUE(urls.CatchUrls("bob", "http://new.example"));
        {
            const QString kept = path;
            path = urls.setAsidePath();
            EXPECT_TRUE(unchanged()) << "catching must not cut the file down";
            path = kept;
        }
        {
            UrlCatcher saved(dir.path());
            EXPECT_TRUE(saved.load());
            EXPECT_EQ(saved.entries(), urls.entries());
            EXPECT_EQ(saved.setAsidePath(), QString());
        }
        const qsizetype count = urls.entries().size();
        ASSERT_TRUE(urls.removeAt(0));
        UrlCatcher again(dir.path());
        EXPECT_TRUE(again.load());
        EXPECT_EQ(again.entries().size(), count - 1);
        break;
    }
    case Kind::Aliases: {
        AliasStore store(dir.path());
        EXPECT_FALSE(store.load());
        if (c.loaded >= 0) {
            EXPECT_EQ(store.aliases().size(), c.loaded);
        }
        EXPECT_TRUE(unchanged());
        const qsizetype count = store.aliases().size();
        ASSERT_TRUE(store.setAlias(QStringLiteral("brandnew"), {QStringLiteral("/x")}));
        AliasStore again(dir.path());
        EXPECT_TRUE(again.load());
        EXPECT_EQ(again.aliases().size(), count + 1);
        break;
    }
    }
}

// A bad line costs its own entry and not the ones after it. In IgnoresNulLine the pair with the
// NUL is dropped as a whole, so dave and d@h still line up and 2 rules remain; IgnoresEmptyMask
// likewise drops bob and keeps carol.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedListFile,
    ::testing::Values(
        BadFileCase{"IgnoresCutShort", Kind::Ignores, [] { return QByteArray("bob\r\nu@h\r\ncar"); }, 1},
        BadFileCase{"IgnoresNulLine", Kind::Ignores,
                    [] { return raw("bob\r\nu@h\r\nca\0rol\r\nc@h\r\ndave\r\nd@h\r\n"); }, 2},
        BadFileCase{"IgnoresEmptyMask", Kind::Ignores,
                    [] { return QByteArray("bob\r\n\r\ncarol\r\nc@h\r\n"); }, 1},
        BadFileCase{"IgnoresGarbage", Kind::Ignores, [] { return garbage(10 * 1024 * 1024); }, -1},
        BadFileCase{"IgnoresTooLarge", Kind::Ignores, {}, 0, 40 * 1024 * 1024},
        BadFileCase{"UrlsCutShort", Kind::Urls, [] { return QByteArray("bob\r\nhttp://a.com\r\nbo"); }, 1},
        BadFileCase{"UrlsNulLine", Kind::Urls, [] { return raw("bob\r\nhttp://a\0.com\r\n"); }, 0},
        BadFileCase{"UrlsGarbage", Kind::Urls, [] { return garbage(10 * 1024 * 1024); }, -1},
        BadFileCase{"UrlsTooLarge", Kind::Urls, {}, 0, 40 * 1024 * 1024},
        BadFileCase{"AliasesNulLine", Kind::Aliases, [] { return raw("j,/join\r\nk\0x,/y\r\n"); }, 1},
        BadFileCase{"AliasesNoName", Kind::Aliases, [] { return QByteArray("j,/join\r\n,/orphan\r\n"); }, 1},
        BadFileCase{"AliasesGarbage", Kind::Aliases, [] { return garbage(10 * 1024 * 1024); }, -1},
        BadFileCase{"AliasesTooLargeGetsDefaults", Kind::Aliases, {}, 4, 40 * 1024 * 1024}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ListFileFolder, TheFirstListWrittenMakesAFolderForTheOwnerAlone)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/Kivo");
    const mode_t before = ::umask(022);
    const bool written = writeListFile(folder + QStringLiteral("/aliases.dat"), {QByteArray("a=b")});
    ::umask(before);
    ASSERT_TRUE(written);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

} // namespace
} // namespace kivo
