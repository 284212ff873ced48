#pragma once

#include "calc/model_file/model_file_globals.h"
#include "model/line_model/line_model.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <map>

class CalcState;
class DesignerWindow;

// What a conversion to the classic model rewrites, taken before it starts so
// that a failed conversion leaves the classic model, its tables and marks,
// the designer mode and the window's builder state as they were.
class ClassicSnapshot {
public:
    ClassicSnapshot(DesignerWindow &Window, CalcState &Calc);
    void Restore(DesignerWindow &Window, CalcState &Calc) const;

private:
    TLineModel FModel;
    QByteArray FPoints;
    QByteArray FLines;
    std::map<int, RegionMarks> FMarks;
    int FModelTip = 0;
    QString FModelName;
    int FSashLinesMode = 0;
    int FLineActionCount = 0;
    std::array<int, 1001> FLinesPerAction{};
    int FHeight = 0;
    int FWidth = 0;
    bool FCalcValid = false;
};
