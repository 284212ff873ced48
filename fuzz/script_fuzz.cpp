// Any bytes read as a script file must compile or give one compile error
// placed inside the text: no crash, no hang, no other exception.
#include "platform/script/script_engine.h"
#include "platform/script/script_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QStringList lines =
        ScriptTextFromBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    ScriptEngine engine;
    engine.SetLines(lines);
    if (engine.Compile())
        return 0;
    if (!engine.Error() || engine.ErrorLine() < 1 || engine.ErrorLine() > lines.size() + 1 || engine.ErrorColumn() < 1)
        std::abort();
    return 0;
}
