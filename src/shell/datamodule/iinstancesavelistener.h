#pragma once

// Told by the data module after an instance was saved (Tdm::NotifyInstanceSaved).
class IInstanceSaveListener {
public:
    virtual ~IInstanceSaveListener() = default;
    virtual void InstanceSaved(int IdInstance) = 0;
};
