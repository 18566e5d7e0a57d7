/*
 * Stores responses by device in linked structures: m_slots leads from a hash to an entry in
 * m_devices, whose textIndex leads to a counted text in m_texts, while points sit in a hash of
 * their own. Inserting goes through storeText, which finds or appends the device and shifts the
 * counts with counted and uncount; remove gives the count back, then closes the gaps. Slots hold
 * entry numbers, so whatever moves an entry must also correct its slot.
 */
#include "BVDataObjects/DataObjects/Responses/OLResponseTable.h"

std::optional<OLPoint> OLResponseTable::Entry::pointResponse() const
{
    if (m_table->m_points.isEmpty())
        return std::nullopt;
    const auto it = m_table->m_points.constFind(*m_deviceId);
    if (it == m_table->m_points.cend())
        return std::nullopt;
    return it.value();
}

std::shared_ptr<OLResponse> OLResponseTable::Entry::toResponse() const
{
    auto response = std::make_shared<OLResponse>(*m_deviceId, *m_response);
    response->setPointResponse(pointResponse());
    return response;
}

OLResponseTable::OLResponseTable(const QHash<QString, std::shared_ptr<OLResponse>> &responses)
{
    reserve(responses.size());
    for (auto it = responses.cbegin(); it != responses.cend(); ++it)
        insert(it.key(), it.value());
}

std::shared_ptr<OLResponse> OLResponseTable::value(const QString &deviceId) const
{
    const quint32 index = find(deviceId);
    if (index == kNone)
        return nullptr;
    const DeviceEntry &device = m_devices[index];
    return Entry(&device.deviceId, &m_texts[device.textIndex].text, this).toResponse();
}

QStringList OLResponseTable::keys() const
{
    QStringList keys;
    keys.reserve(size());
    for (const DeviceEntry &device : m_devices)
        keys.append(device.deviceId);
    return keys;
}

void OLResponseTable::insert(const OLResponse &response) { insert(response.deviceId(), response); }

// A point response is counted by its text too, so one made without text counts under the empty
// text. A response without a point drops the device's earlier point, which pointResponse would
// otherwise still report.
void OLResponseTable::insert(const QString &deviceId, const OLResponse &response)
{
    storeText(deviceId, response.response());
    if (response.pointResponse())
        m_points.insert(deviceId, *response.pointResponse());
    else if (!m_points.isEmpty())
        m_points.remove(deviceId);
}

void OLResponseTable::insert(const std::shared_ptr<OLResponse> &response)
{
    if (response)
        insert(response->deviceId(), *response);
}

void OLResponseTable::insert(const QString &deviceId, const std::shared_ptr<OLResponse> &response)
{
    if (response)
        insert(deviceId, *response);
}

void OLResponseTable::insertText(const QString &deviceId, const QString &text)
{
    storeText(deviceId, text);
    if (!m_points.isEmpty())
        m_points.remove(deviceId);
}

bool OLResponseTable::remove(const QString &deviceId)
{
    if (!m_points.isEmpty())
        m_points.remove(deviceId);
    if (m_devices.empty())
        return false;
    size_t slot = 0;
    const quint32 index = find(deviceId, hashOf(deviceId), &slot);
    if (index == kNone)
        return false;
    // Must come before removeEntry, which overwrites or drops the entry that textIndex is read
    // from.
    uncount(m_devices[index].textIndex);
    removeEntry(slot);
    return true;
}

void OLResponseTable::clear()
{
    m_devices.clear();
    m_slots.clear();
    m_texts.clear();
    m_textIndex.clear();
    m_freeTexts.clear();
    // Old guesses would index past the end of the emptied m_texts.
    m_recentTexts = emptyRecentTexts();
    m_points.clear();
}

void OLResponseTable::reserve(qsizetype size)
{
    // Keeps the index within four fifths: 100 devices ask for 126 slots and get 128. Only the
    // slots are prepared, not the entries or texts.
    if (size > 0)
        growSlots(size_t(size) * 5 / 4 + 1);
}

QHash<QString, std::shared_ptr<OLResponse>> OLResponseTable::toHash() const
{
    QHash<QString, std::shared_ptr<OLResponse>> hash;
    hash.reserve(size());
    for (const Entry entry : *this)
        hash.insert(entry.deviceId(), entry.toResponse());
    return hash;
}

// MARK: Devices

quint32 OLResponseTable::hashOf(const QString &deviceId) const
{
    // Seeded per process: device IDs come from outside.
    return quint32(qHash(deviceId, QHashSeed::globalSeed()));
}

quint32 OLResponseTable::find(const QString &deviceId) const
{
    if (m_devices.empty())
        return kNone;
    size_t slot = 0;
    return find(deviceId, hashOf(deviceId), &slot);
}

quint32 OLResponseTable::find(const QString &deviceId, quint32 hash, size_t *slot) const
{
    if (m_slots.empty())
        return kNone;
    // Never full (at most four fifths), so the walk ends at a free slot.
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot &s = m_slots[i];
        // A free slot proves the device absent, because removeEntry leaves no hole inside a probe
        // run.
        if (s.entry == kNone) {
            *slot = i;
            return kNone;
        }
        if (s.hash == hash && m_devices[s.entry].deviceId == deviceId) {
            *slot = i;
            return s.entry;
        }
    }
}

void OLResponseTable::growSlots(size_t minimumSlots)
{
    // The count stays a power of two, since the probes wrap with count - 1 as a mask.
    size_t count = 16;
    while (count < minimumSlots)
        count *= 2;
    if (count <= m_slots.size())
        return;
    std::vector<Slot> grown(count);
    const size_t mask = count - 1;
    for (const Slot &slot : m_slots) {
        if (slot.entry == kNone)
            continue;
        // Places depend on the mask, so each device is placed anew from its stored hash. Devices
        // are distinct, so the first free slot will do without comparing IDs.
        size_t i = slot.hash & mask;
        while (grown[i].entry != kNone)
            i = (i + 1) & mask;
        grown[i] = slot;
    }
    m_slots.swap(grown);
}

void OLResponseTable::storeText(const QString &deviceId, const QString &text)
{
    const quint32 hash = hashOf(deviceId);
    size_t slot = 0;
    const quint32 index = find(deviceId, hash, &slot);
    if (index != kNone) {
        DeviceEntry &device = m_devices[index];
        const QString &held = m_texts[device.textIndex].text;
        if (held.size() == text.size() && held == text)
            return;
        // Counted first: the device's old text may be freed by the uncount.
        const quint32 old = device.textIndex;
        device.textIndex = counted(text);
        uncount(old);
        return;
    }
    // With 16 slots the 13th device triggers growth (65 > 64), asks for 17 and gets 32. The slot
    // found earlier belongs to the old layout, hence the second find.
    if ((m_devices.size() + 1) * 5 > m_slots.size() * 4) {
        growSlots((m_devices.size() + 1) * 5 / 4 + 1);
        find(deviceId, hash, &slot);
    }
    // The entry number is taken before the push_back, when the size equals the index the new
    // device will get.
    m_slots[slot] = Slot{quint32(m_devices.size()), hash};
    m_devices.push_back(DeviceEntry{deviceId, counted(text), hash});
}

void OLResponseTable::removeEntry(size_t slot)
{
    const size_t mask = m_slots.size() - 1;
    const quint32 index = m_slots[slot].entry;
    // Close the gap so that every later device of the probe run stays reachable: a device
    // moves back into the hole unless its home lies after the hole, up to where it is.
    size_t hole = slot;
    for (size_t i = (hole + 1) & mask; m_slots[i].entry != kNone; i = (i + 1) & mask) {
        const size_t home = m_slots[i].hash & mask;
        // The second case handles a run that wraps past the end. With the hole at 15 and a device
        // at 1, home 0 stays put, while home 15 moves back into the hole.
        const bool staysPut = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
        if (!staysPut) {
            m_slots[hole] = m_slots[i];
            hole = i;
        }
    }
    m_slots[hole] = Slot{};
    // The last device takes the freed entry, and its slot follows it.
    const quint32 last = quint32(m_devices.size() - 1);
    if (index != last) {
        // Searches by entry number along the last device's probe run, which is unbroken only
        // because the gap has been closed by now.
        for (size_t i = m_devices[last].hash & mask;; i = (i + 1) & mask) {
            if (m_slots[i].entry == last) {
                m_slots[i].entry = index;
                break;
            }
        }
        m_devices[index] = std::move(m_devices[last]);
    }
    m_devices.pop_back();
}

// MARK: Texts

quint32 OLResponseTable::counted(const QString &text)
{
    // Empty text has no first character and uses place 0. "A" (65) gives 456 % 16 = 8, and "AB"
    // gives 9.
    const size_t recent = text.isEmpty() ? 0 : (size_t(text.front().unicode()) * 7 + size_t(text.size())) % kRecentTexts;
    const quint32 guess = m_recentTexts[recent];
    if (guess != kNone) {
        TextCount &held = m_texts[guess];
        // The same shared text (a poll's keys come from one table) needs no comparing.
        if (held.text.size() == text.size() && (held.text.constData() == text.constData() || held.text == text)) {
            ++held.count;
            return guess;
        }
    }
    quint32 index = 0;
    const auto it = m_textIndex.constFind(text);
    if (it != m_textIndex.cend()) {
        index = it.value();
    } else {
        if (!m_freeTexts.empty()) {
            index = m_freeTexts.back();
            m_freeTexts.pop_back();
            // New texts start at 0, because the shared increment below counts the first holder.
            m_texts[index] = TextCount{text, 0};
        } else {
            index = quint32(m_texts.size());
            m_texts.push_back(TextCount{text, 0});
        }
        m_textIndex.insert(text, index);
    }
    ++m_texts[index].count;
    m_recentTexts[recent] = index;
    return index;
}

void OLResponseTable::uncount(quint32 index)
{
    TextCount &held = m_texts[index];
    if (--held.count > 0)
        return;
    // The key is read from held.text, so this has to precede the reset. It also keeps the size of
    // m_textIndex equal to the number of texts in use, which textCounts reports.
    m_textIndex.remove(held.text);
    held = TextCount{};
    m_freeTexts.push_back(index);
    // A freed place holds an empty text, so a leftover guess could match an empty response there
    // and count it in a place still listed as free.
    m_recentTexts = emptyRecentTexts();
}
