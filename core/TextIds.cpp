/*
 * Numbers each distinct text from 0 in first-seen order, and stores all texts back to back in
 * m_bytes, with m_ends marking where each one stops. idOf checks the last text first, then probes
 * the slots linearly from the hash. A miss appends the text and may double the table.
 */
#include "core/TextIds.h"

#include <cstring>

namespace {
// A power of two, so hash & (size - 1) picks a slot.
constexpr size_t FirstSlots = 1024;

quint64 load8(const char *bytes)
{
    quint64 word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

quint64 mix(quint64 value)
{
    value ^= value >> 32;
    value *= 0xd6e8feb86659fd93ULL;
    value ^= value >> 32;
    return value;
}
} // namespace

TextIds::TextIds() : m_slots(FirstSlots) {}

quint32 TextIds::hashOf(std::string_view text)
{
    // The length seeds the hash because the last partial word is zero-padded. A 13-byte text mixes
    // one 8-byte word, then its last 5 bytes.
    quint64 hash = 0x9e3779b97f4a7c15ULL ^ text.size();
    size_t at = 0;
    for (; at + 8 <= text.size(); at += 8)
        hash = mix(hash ^ load8(text.data() + at));
    if (at < text.size()) {
        quint64 tail = 0;
        std::memcpy(&tail, text.data() + at, text.size() - at);
        hash = mix(hash ^ tail);
    }
    return quint32(hash);
}

std::string_view TextIds::text(quint32 id) const
{
    // id must be below size(). Text 0 starts at byte 0; any other text starts where the one before
    // it ends.
    const quint32 begin = id == 0 ? 0 : m_ends[id - 1];
    return std::string_view(m_bytes.data() + begin, m_ends[id] - begin);
}

quint32 TextIds::idOf(std::string_view text)
{
    if (m_last != 0 && this->text(m_last - 1) == text)
        return m_last - 1;
    const quint32 hash = hashOf(text);
    const size_t mask = m_slots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        Slot &slot = m_slots[at];
        if (slot.idPlusOne == 0) {
            const quint32 id = size();
            m_bytes.insert(m_bytes.end(), text.begin(), text.end());
            m_ends.push_back(quint32(m_bytes.size()));
            slot = {hash, id + 1};
            // The slot is filled before growing, so grow() moves it too. With 1024 slots the 513th
            // text doubles the table, which keeps an empty slot for the probe loop to stop at.
            if (size_t(size()) * 2 > m_slots.size())
                grow();
            m_last = id + 1;
            return id;
        }
        if (slot.hash == hash && this->text(slot.idPlusOne - 1) == text) {
            m_last = slot.idPlusOne;
            return slot.idPlusOne - 1;
        }
    }
}

void TextIds::grow()
{
    std::vector<Slot> slots(m_slots.size() * 2);
    const size_t mask = slots.size() - 1;
    for (const Slot &slot : m_slots) {
        if (slot.idPlusOne == 0)
            continue;
        // The stored hashes are reused, so no text is hashed again.
        size_t at = slot.hash & mask;
        while (slots[at].idPlusOne != 0)
            at = (at + 1) & mask;
        slots[at] = slot;
    }
    m_slots = std::move(slots);
}
