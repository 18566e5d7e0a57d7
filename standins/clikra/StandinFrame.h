#pragma once

#include <QByteArray>
#include <QList>

// The helper's side of the link's framing: 0x02, type (5 control, 6 acknowledgement),
// 4 lower-case hexadecimal ID characters, the JSON for type 5, 0x03.
struct StandinFrame {
    int type = 0;
    int packetId = 0;
    QByteArray json;

    static QByteArray encode(int type, int packetId, const QByteArray &json = {});
};

// Cuts the received bytes into frames; keeps an unfinished frame for the next chunk.
class StandinFrameReader {
public:
    QList<StandinFrame> feed(const QByteArray &bytes);

private:
    QByteArray m_pending;
    bool m_inFrame = false;
};
