/*
 * Turns text into a string where each Han character becomes the upper-case first Latin letter of
 * its ICU "Han-Latin; Latin-ASCII" transliteration, and every other code point is copied
 * unchanged. One process-wide table holds the transliterator and a mutex-guarded cache keyed by
 * code point, so each character is transliterated at most once. If the transliterator cannot be
 * created, Han characters are copied unchanged as well.
 */
#include "platform/Pinyin.h"

#include <QHash>
#include <QMutex>
#include <memory>
#include <unicode/translit.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>

namespace {

bool isHan(char32_t c)
{
    // A failed script lookup makes the character count as not Han, so it is copied unchanged.
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(static_cast<UChar32>(c), &status) == USCRIPT_HAN && U_SUCCESS(status);
}

class InitialsTable {
public:
    InitialsTable()
    {
        UErrorCode status = U_ZERO_ERROR;
        // On failure the pointer is reset, and initialOf then falls back to the character itself.
        translit.reset(icu::Transliterator::createInstance("Han-Latin; Latin-ASCII", UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            translit.reset();
    }

    QString initialOf(char32_t c)
    {
        // The lock covers the lookup and the insert together, so concurrent callers share one
        // cache safely and two threads never transliterate the same character at once.
        QMutexLocker lock(&mutex);
        auto found = cache.constFind(c);
        if (found != cache.constEnd())
            return *found;
        // This is the answer when the transliteration yields no ASCII letter at all.
        QString initial = QString::fromUcs4(&c, 1);
        if (translit) {
            icu::UnicodeString text(static_cast<UChar32>(c));
            translit->transliterate(text);
            for (int32_t i = 0; i < text.length(); ++i) {
                const UChar ch = text.charAt(i);
                // Only the first ASCII letter of the reading is kept; for example, a reading
                // "zhong" gives "Z".
                if ((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z')) {
                    initial = QChar(ch).toUpper();
                    break;
                }
            }
        }
        cache.insert(c, initial);
        return initial;
    }

private:
    std::unique_ptr<icu::Transliterator> translit;
    QHash<char32_t, QString> cache;
    QMutex mutex;
};

} // namespace

QString PinyinInitials(const QString &text)
{
    static InitialsTable table;
    QString result;
    for (char32_t c : text.toUcs4()) {
        if (isHan(c))
            result += table.initialOf(c);
        else
            result += QString::fromUcs4(&c, 1);
    }
    return result;
}
