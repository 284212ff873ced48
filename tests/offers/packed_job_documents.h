#pragma once

#include "foundation/xml/scramble_buffer.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "offers/cut_jobs.h"

#include <QByteArray>

// A job document of 5,000,000 empty elements packed as the writer packs
// one: about 19.5 KB that inflate to 20 MB of text.
inline QByteArray InflatingJobDocument(const CutJobKeys &Keys = {})
{
    QByteArray block = CompressBytes(QByteArray("<a/>").repeated(5000000));
    ScrambleBuffer(block.data(), block.size(), Keys.Start, Keys.Mult, Keys.Add);
    return block;
}
