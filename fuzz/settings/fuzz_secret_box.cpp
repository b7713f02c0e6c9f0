// Protected passwords of servers.ini: any stored text is read without trouble; a text that is
// not protected reads as itself; a protected value reads back as what was protected, and a
// protected value changed anywhere never reads as another text (it fails or, where the change
// fell on bits the encoding does not use, reads as the original).
#include "settings/secretbox.h"

#include <cstdint>
#include <cstdlib>

using namespace kivo;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > 4096)
        return 0;
    static const SecretBox box(QByteArray(32, 's'));
    static const SecretBox other(QByteArray(32, 'o'));
    const QByteArrayView bytes(reinterpret_cast<const char *>(data) + 2, qsizetype(size - 2));

    // The input as stored text: plain or (with the marker in front) protected.
    const QString stored = QString::fromUtf8(bytes);
    const std::optional<QString> plain = box.unprotect(stored);
    check(SecretBox::isProtected(stored) || plain == stored);
    const QString marked = QStringLiteral("kivo1$") + QString::fromLatin1(bytes);
    (void)box.unprotect(marked);

    // The input as a password.
    const QString password = stored;
    const QString sealed = box.protect(password);
    check(SecretBox::isProtected(sealed));
    check(box.unprotect(sealed) == password);
    check(!other.unprotect(sealed).has_value());
    for (QChar c : sealed)
        check(c.unicode() > 0x20 && c.unicode() < 0x7f && c != u'|');

    // One character of the protected value changed.
    QString changed = sealed;
    const qsizetype at = 6 + (data[0] | data[1] << 8) % (changed.size() - 6);
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_=+/$ ";
    changed[at] = QChar::fromLatin1(alphabet[data[1] % (sizeof alphabet - 1)]);
    const std::optional<QString> read = box.unprotect(changed);
    check(!read || *read == password);
    return 0;
}
