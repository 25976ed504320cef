#include "voices/tuning/TuningStandard.h"

namespace pig::mts
{
namespace
{
constexpr uint8_t sysExStart = 0xf0;
constexpr uint8_t sysExEnd = 0xf7;
constexpr uint8_t nonRealTime = 0x7e;
constexpr uint8_t realTime = 0x7f;
constexpr uint8_t tuningStandard = 0x08;

enum SubId : uint8_t
{
    bulkDump = 0x01,
    singleNoteChange = 0x02,
    bankedBulkDump = 0x04,
    bankedSingleNoteChange = 0x07
};

constexpr int32_t dumpNameLength = 16;

// The pitch of three data bytes: the semitone, then 14 bits of fraction; 7F 7F 7F means "no change".
bool pitchOf (const uint8_t* bytes, float& pitch) noexcept
{
    if (bytes[0] == 0x7f && bytes[1] == 0x7f && bytes[2] == 0x7f)
        return false;
    const int32_t fraction = (bytes[1] << 7) | bytes[2];
    pitch = static_cast<float> (bytes[0]) + static_cast<float> (fraction) / 16384.0f;
    return true;
}

// The message's length without a closing F7, if every byte between F0 and it is a data byte.
int32_t dataLength (const uint8_t* data, int32_t size) noexcept
{
    if (size > 0 && data[size - 1] == sysExEnd)
        --size;
    for (int32_t i = 1; i < size; ++i)
        if (data[i] >= 0x80)
            return -1;
    return size;
}
} // namespace

bool looksLikeRetuning (const uint8_t* data, int32_t size) noexcept
{
    if (data == nullptr || size < 6 || data[0] != sysExStart || (data[1] != nonRealTime && data[1] != realTime)
        || data[3] != tuningStandard)
        return false;
    const auto subId = data[4];
    return subId == bulkDump || subId == singleNoteChange || subId == bankedBulkDump || subId == bankedSingleNoteChange;
}

bool read (const uint8_t* data, int32_t size, Retuning& retuning) noexcept
{
    if (! looksLikeRetuning (data, size))
        return false;
    const int32_t length = dataLength (data, size);
    if (length < 0)
        return false;

    Retuning read;
    read.realTime = data[1] == realTime;
    const auto subId = data[4];

    if (subId == bulkDump || subId == bankedBulkDump)
    {
        // F0 7E dev 08 01|04 [bank] program name(16) 128 x (xx yy zz) checksum
        const int32_t first = (subId == bankedBulkDump ? 7 : 6) + dumpNameLength;
        if (length != first + 3 * 128 + 1)
            return false;
        for (int32_t key = 0; key < 128; ++key)
            if (float pitch = 0.0f; pitchOf (data + first + 3 * key, pitch))
            {
                read.key[read.count] = static_cast<uint8_t> (key);
                read.pitch[read.count++] = pitch;
            }
    }
    else
    {
        // F0 7E|7F dev 08 02|07 [bank] program count, then count x (key xx yy zz)
        const int32_t countAt = subId == bankedSingleNoteChange ? 7 : 6;
        if (length <= countAt)
            return false;
        const int32_t changes = data[countAt];
        if (length != countAt + 1 + 4 * changes)
            return false;
        for (int32_t i = 0; i < changes; ++i)
        {
            const uint8_t* change = data + countAt + 1 + 4 * i;
            if (float pitch = 0.0f; pitchOf (change + 1, pitch))
            {
                read.key[read.count] = change[0];
                read.pitch[read.count++] = pitch;
            }
        }
    }

    retuning = read;
    return true;
}

} // namespace pig::mts
