#pragma once

#include "calc_fixture.h"
#include "classic_drawing_fixture.h"
#include "classic_tool_doubles.h"
#include "model/shtulp_prompt.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A shtulp question that records what it was offered and answers Answer.
class RecordingShtulpPrompt : public ShtulpPrompt {
public:
    int Ask(bool LeftEnabled, bool RightEnabled) override
    {
        Offers << QStringLiteral("%1/%2").arg(LeftEnabled).arg(RightEnabled);
        return Answer;
    }
    int Answer = ImpostResult;
    QStringList Offers;
};

// The designer window's logic over the calculation fixture, its tables of
// points and design lines bound to the program's line model, the classic
// seams and tool seams installed with the test candidate line, no classic
// drawing, and the message boxes answered OK with their texts kept.
class ClassicToolsTest : public ::testing::Test {
protected:
    ClassicToolsTest();
    ~ClassicToolsTest() override;

    TLineModel &Model();
    // Opening Region with the rectangle's vertices, clockwise on the screen,
    // and its type.
    void SetOpening(int Region, double X1, double Y1, double X2, double Y2, int Code);
    // A LINE record from P1 to P2.
    void AddLineRecord(LinePoint P1, LinePoint P2);
    // The design model of Name becomes the face's, raised to level 9.
    void UseModel(const QString &Name);

    CalcFixture Fixture;
    ClassicDrawing Tables;
    ToolFace Face;
    std::unique_ptr<DesignerWindow> Window;
    std::unique_ptr<TableCandidate> Candidate;
    RecordingShtulpPrompt Prompt;
    QStringList Shown;

private:
    MessageDialogHandler FPreviousDialog;
};
