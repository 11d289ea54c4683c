#pragma once

// The attribute set of the platform's file controls: which attributes a listed
// entry may carry. Each member stands for one file attribute bit
// (FileAttributes.h), except ftNormal, which stands for none.

#include <cstdint>
#include <initializer_list>

enum TFileAttr { ftReadOnly, ftHidden, ftSystem, ftVolumeID, ftDirectory, ftArchive, ftNormal };

class TFileType {
public:
    constexpr TFileType() = default;
    constexpr TFileType(std::initializer_list<TFileAttr> members)
    {
        for (TFileAttr member : members)
            m_bits |= bitOf(member);
    }

    constexpr bool contains(TFileAttr member) const { return (m_bits & bitOf(member)) != 0; }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr TFileType &operator<<(TFileAttr member)
    {
        m_bits |= bitOf(member);
        return *this;
    }
    constexpr friend bool operator==(TFileType, TFileType) = default;

    // The attribute bits (faReadOnly, faHidden, ...) of the members that stand for one.
    constexpr int attributeBits() const
    {
        constexpr int bits[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x00};
        int result = 0;
        for (int member = ftReadOnly; member <= ftNormal; ++member)
            if (contains(TFileAttr(member)))
                result |= bits[member];
        return result;
    }

private:
    static constexpr std::uint8_t bitOf(TFileAttr member) { return std::uint8_t(1u << member); }
    std::uint8_t m_bits = 0;
};
