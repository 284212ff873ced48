#pragma once

#include "pricing/ui/edge_profile_form.h"

// The extender dialog "{Расширительный профиль}" over RasprF().
class TRasprF : public TEdgeProfileForm {
    Q_OBJECT
public:
    explicit TRasprF(QWidget *Parent = nullptr);
};
