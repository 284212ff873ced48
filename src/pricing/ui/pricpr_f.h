#pragma once

#include "pricing/ui/edge_profile_form.h"

// The special-profile dialog "{Спец.профиль}" over PricprF().
class TPricprF : public TEdgeProfileForm {
    Q_OBJECT
public:
    explicit TPricprF(QWidget *Parent = nullptr);
};
