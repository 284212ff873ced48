#pragma once

#include <functional>

// The report pictures of a restored classic construction, which the designer
// draws: the report host calls it once after it has restored the model, the
// calculation state and the glazing bars. Empty until the designer starts.
inline std::function<void()> &RenderClassicReportDrawings()
{
    static std::function<void()> render;
    return render;
}
