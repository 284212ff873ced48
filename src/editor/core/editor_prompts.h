#pragma once

#include <QStringList>

class BarProperties;

// The editor's commands reach their dialogs through these prompts. The user
// interface installs one dialog per prompt; tests install their own answers.
// None is installed at start: a command whose prompt is missing does nothing,
// as when the user cancels.

// The profile dialog of a contour bar or a line. The command prepares the
// dialog's state; Ask shows it and returns true on OK, when the state holds
// the accepted choice (checked by BarProperties::Validate) to be written back.
class BarPropertiesPrompt {
public:
    virtual ~BarPropertiesPrompt() = default;
    virtual bool Ask(BarProperties &Properties) = 0;
};

// The size dialog: Current is offered, Max is the base of "/" entries and,
// when not 0, shown as the largest size. On OK Result holds a valid whole
// number (an invalid entry cannot be accepted).
struct SizeQuery {
    int Current = 0;
    int Max = 0;
    int Result = 0;
};

class QuerySizePrompt {
public:
    virtual ~QuerySizePrompt() = default;
    virtual bool Ask(SizeQuery &Query) = 0;
};

// The construction type of a region: Names are the entries offered (the
// default entry first), Index the entry shown and, on OK, the one chosen.
struct ConstrTypeChoice {
    QStringList Names;
    int Index = 0;
};

class ConstrTypePrompt {
public:
    virtual ~ConstrTypePrompt() = default;
    virtual bool Ask(ConstrTypeChoice &Choice) = 0;
};

// The division of openings: the line material (one of Materials, the first
// at start), the numbers of horizontal lines, vertical lines and rays (each
// 0 .. 100), and whether the largest (RBMax) or the smallest opening sets the
// size of the equal panes.
struct DivParams {
    QStringList Materials;
    QString Material;
    int QH = 0;
    int QV = 0;
    int QL = 0;
    bool RBMax = true;
};

class DivParamsPrompt {
public:
    virtual ~DivParamsPrompt() = default;
    virtual bool Ask(DivParams &Params) = 0;
};

// The process-wide prompts (none at start).
BarPropertiesPrompt *CurrentBarPropertiesPrompt();
void SetBarPropertiesPrompt(BarPropertiesPrompt *Prompt);
QuerySizePrompt *CurrentQuerySizePrompt();
void SetQuerySizePrompt(QuerySizePrompt *Prompt);
ConstrTypePrompt *CurrentConstrTypePrompt();
void SetConstrTypePrompt(ConstrTypePrompt *Prompt);
DivParamsPrompt *CurrentDivParamsPrompt();
void SetDivParamsPrompt(DivParamsPrompt *Prompt);
