// The roots of the class library: TObject, the sender every handler receives, and TComponent,
// which owns what is created with it.
#pragma once

#include <vector>

class TObject {
public:
    virtual ~TObject() = default;
};

// Owns the components created with it as owner and destroys them with itself.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* Owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    TComponent* Owner() const { return owner_; }

protected:
    // Destroys the owned components now, newest first, rather than after the derived
    // destructor has run (a form must drop its controls before its window).
    void DestroyComponents();

private:
    TComponent* owner_;
    std::vector<TComponent*> owned_;
};
