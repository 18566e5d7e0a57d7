#include "BVDataObjects/Extensions/OLString.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

// Question XML as it travels to the add-in: mostly ASCII with some accents,
// CJK and emoji.
QString sampleText(qsizetype characters)
{
    const QString chunk =
        QString::fromUtf16(u"<question type=\"MC\"><text>Quelle r\u00E9ponse est correcte ? \u65E5\u672C \U0001F600</text>"
                           u"<answer guid=\"0123456789ABCDEF0123456789ABCDEF\">Option A; 42 &amp; more</answer></question>\n");
    QString text;
    text.reserve(characters + chunk.size());
    while (text.size() < characters)
        text += chunk;
    text.truncate(characters);
    if (text.back().isHighSurrogate())
        text.chop(1);
    return text;
}

void powerPointEncoding(benchmark::State &state)
{
    const QString text = sampleText(state.range(0));
    const qint64 bytes = text.toUtf8().size();
    for (auto _ : state)
        benchmark::DoNotOptimize(OLString::powerPointEncodedString(text));
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetComplexityN(state.range(0));
}

void powerPointDecoding(benchmark::State &state)
{
    const QString encoded = OLString::powerPointEncodedString(sampleText(state.range(0)));
    const qint64 bytes = encoded.size(); // ASCII: one byte per character
    for (auto _ : state)
        benchmark::DoNotOptimize(OLString::powerPointDecodedString(encoded));
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetComplexityN(state.range(0));
}

} // namespace

// 100 KB is the size that matters; the others show the cost grows linearly.
BENCHMARK(powerPointEncoding)->Arg(10 << 10)->Arg(100 << 10)->Arg(1000 << 10)->Complexity(benchmark::oN);
BENCHMARK(powerPointDecoding)->Arg(10 << 10)->Arg(100 << 10)->Arg(1000 << 10)->Complexity(benchmark::oN);
