#pragma once

// The classic builder's candidate line as the program's own placements use
// it (the impost command and the conversion of a graphic model): the tool,
// the line of that tool through a point cut at the nearest lines it crosses,
// and the lines-table IDs of the lines it starts and ends on (-1 none). The
// builder implements it; the candidate's ends are the designer window's
// CandidateStart and CandidateEnd.
class ClassicCandidateLine {
public:
    // Tools: 1 horizontal, 2 vertical, 3 free at the tool angle.
    static constexpr int Horizontal = 1;
    static constexpr int Vertical = 2;
    static constexpr int Free = 3;

    virtual ~ClassicCandidateLine() = default;
    virtual int ToolMode() const = 0;
    virtual void SetToolMode(int Mode) = 0;
    // Degrees against the X axis, for the free line.
    virtual void SetToolAngle(double Degrees) = 0;
    // Movef: the candidate through (X / 3, Y / 3) in drawing units.
    virtual void Movef(double X, double Y) = 0;
    virtual int StartLine() const = 0;
    virtual int EndLine() const = 0;
};
