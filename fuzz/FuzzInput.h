// Splits a fuzzer's bytes into the pieces a target needs.
#pragma once

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool empty() const { return m_pos >= m_size; }

    std::uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }

    // A text of up to `maxLength` UTF-16 units, its length taken from the next byte. Bytes are read in
    // pairs so that any code unit, lone surrogates and NUL included, can come up.
    QString text(int maxLength = 255)
    {
        const int length = std::min<int>(byte(), maxLength);
        QString result;
        for (int i = 0; i < length && !empty(); ++i) {
            const std::uint8_t low = byte();
            // Mostly ASCII, with the occasional unit from anywhere.
            if (low & 0x80) {
                const std::uint8_t high = byte();
                result.append(QChar(char16_t((high << 8) | low)));
            } else {
                result.append(QChar(low));
            }
        }
        return result;
    }

    // The rest of the bytes as UTF-8 (invalid sequences become replacement characters).
    QString rest()
    {
        const QString result =
            QString::fromUtf8(reinterpret_cast<const char*>(m_data + m_pos), qsizetype(m_size - m_pos));
        m_pos = m_size;
        return result;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// Ends the run with the broken property and the text that broke it, for libFuzzer to keep as a crash.
[[noreturn]] inline void fail(const char* what, const QString& text)
{
    std::fprintf(stderr, "invariant broken: %s: '%s'\n", what, text.toUtf8().constData());
    std::abort();
}

} // namespace fuzz
