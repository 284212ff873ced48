#pragma once

#include "pricing_test_support.h"

#include "calc/model_file/model_file_globals.h"
#include "pricing/classic/edge_profile_dialog.h"

#include <QRectF>
#include <QString>

#include <deque>
#include <vector>

class TLineModel;

// A classic construction for the edge-profile tests: one contour region a
// rectangle (given in mm), drawn clockwise with Y downwards, so its bottom
// edge runs towards smaller X.
void SetClassicModel(TLineModel &Model, const std::vector<QRectF> &Contours, double Factor);

// The user of the two edge-profile dialogs as a test plays them: each
// question takes the next answer (Skip when none is left).
struct DialogUser {
    std::deque<EdgeProfileDialog::Answer> Answers;
    int Asked = 0;
    EdgeProfileDialog::Answer Answer();
};

// The panel over a classic rectangle with empty edge tables; the dialogs
// answer through Extenders and Special, and the catalogue can be extended.
class ClassicPanelTest : public PanelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A special profile or extender appended to the catalogue and its
    // unfiltered copy (InCopyOnly: to the copy alone).
    void AddSpecialProfile(const QString &Name, const QString &Opisanie, int NDEF, bool InCopyOnly = false);
    void AddExtender(const QString &Name, double W, const QString &Dsc, bool InCopyOnly = false);
    // NDEF of the fixture's special profile SP30.
    void SetFirstNDEF(int NDEF);
    // The records of the tables.
    std::vector<SegmentProfileRecord> &Extenders() { return ModelFile().AProfile; }
    std::vector<SegmentProfileRecord> &Special() { return ModelFile().SProfile; }

    DialogUser ExtenderUser;
    DialogUser SpecialUser;
};
