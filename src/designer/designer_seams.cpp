/*
 * Hands out two program-wide objects, each built on its first call.
 */
#include "designer/designer_seams.h"

#include "designer/classic_drawing_state.h"

DesignerSeams &ClassicSeams()
{
    static DesignerSeams seams;
    return seams;
}

ClassicDrawingState &ClassicDrawing()
{
    static ClassicDrawingState state;
    return state;
}
