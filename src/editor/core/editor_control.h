#pragma once

#include <QSize>
#include <QString>
#include <Qt>

class QImage;
class TZkImage;

// The control form's rules that need no widget: the zoom steps, the keys, the
// division and sash commands, the display switches and the picture export.
// The form maps its actions and events onto these; each ends with the
// drawing redrawn where it changed anything.
class EditorControl {
public:
    static constexpr double MinZoom = 1;
    static constexpr double MaxZoom = 10;
    static constexpr double ZoomStep = 0.25;
    // The limits of an exported picture's sides, in pixels.
    static constexpr int MinPictureSide = 100;
    static constexpr int MaxPictureSide = 10000;

    explicit EditorControl(TZkImage &Image)
        : FImage(Image)
    {
    }

    // One zoom step in or out; false at the limit, where nothing changes.
    bool IncMST();
    bool DecMST();

    // A selected vertex goes; then a selected line goes.
    void DeleteSelection();
    void Undo();

    // The key handling of the form, in its order of steps; true when the key
    // is consumed. Keys are Qt's; the numpad keys carry Qt::KeypadModifier.
    bool KeyDown(int Key, Qt::KeyboardModifiers Modifiers);

    // Arms the lines that divide the selected opening into Parts equal parts
    // across (Vertical) or along; the next click places them.
    void Divide(bool Vertical, int Parts);
    // Asks the number of parts and divides; Cancel divides nothing. Raises on
    // an answer that is no whole number or is below 2.
    void AskAndDivide(bool Vertical);

    // Sets the sash code; after a right click on the drawing it is applied at
    // once to the contour there and disarmed, else the next click applies it.
    void ApplySashCode(int Code);

    // Writes a drawing switch of the model ("DConfig"/Key) and redraws.
    void SetDisplaySwitch(const QString &Key, bool On);

    // The result level pictured at Size (each side within the limits above)
    // by the image's view, and the same as PNG bytes.
    QImage ExportPicture(QSize Size) const;
    QByteArray ExportPng(QSize Size) const;
    // Writes the PNG to the file whole, or leaves the file as it was and
    // raises; an empty name writes nothing.
    void SavePicture(const QString &FileName, QSize Size) const;
    // Puts the picture on the clipboard.
    void CopyPicture(QSize Size) const;

    // The text as a whole number; raises the conversion error otherwise.
    static int WholeNumber(const QString &Text);

private:
    // Selects the last edge of the selected contour that runs in Direction
    // (the codes of SegmentDirection); none matches 99.
    void SelectEdgeRunning(int Direction);
    int SelectedConturSize() const;
    // Esc: the tool that waits for the next click (a division, a line, an
    // alignment, a vertex move, a removal) is put down; false when none waits.
    bool DisarmTool();

    TZkImage &FImage;
};
