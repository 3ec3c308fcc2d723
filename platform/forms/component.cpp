#include "platform/forms/component.h"

#include <algorithm>

TComponent::TComponent(TComponent* Owner) : owner_(Owner)
{
    if (owner_ != nullptr)
        owner_->owned_.push_back(this);
}

TComponent::~TComponent()
{
    DestroyComponents();
    if (owner_ != nullptr) {
        auto& siblings = owner_->owned_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

void TComponent::DestroyComponents()
{
    // Unlinked before deletion, so a component's destructor never edits the list being walked.
    while (!owned_.empty()) {
        TComponent* component = owned_.back();
        owned_.pop_back();
        component->owner_ = nullptr;
        delete component;
    }
}
