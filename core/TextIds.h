#pragma once
#include <QtGlobal>

#include <string_view>
#include <vector>

// Numbers the distinct UTF-8 texts of a column in the order they first come,
// for loading a million rows: the bytes sit in one buffer and the look-up
// table holds only (hash, number) pairs, so a text costs no allocation of
// its own. Equal texts often come in runs, so the last one is checked first.
class TextIds {
public:
    TextIds();

    // The number of the text, a new one the first time it comes.
    quint32 idOf(std::string_view text);
    quint32 size() const { return quint32(m_ends.size()); }
    std::string_view text(quint32 id) const;

private:
    struct Slot {
        quint32 hash = 0;
        quint32 idPlusOne = 0; // 0: empty
    };
    static quint32 hashOf(std::string_view text);
    void grow();

    std::vector<char> m_bytes;
    std::vector<quint32> m_ends; // end of each text in m_bytes
    std::vector<Slot> m_slots;   // open addressing, a power of two long, at most half full
    quint32 m_last = 0;          // the last text's number plus one; 0 before the first
};
