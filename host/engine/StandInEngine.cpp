// StandInEngine.cpp - The stand-in engine's group table and events, its construction and end.
#include "StandInEngine.h"

#include <algorithm>

#include "StandInBuiltInChannels.h"

StandInEngine::StandInEngine() : manager(*this) {
    channelManager = &manager;
    RegisterChannelType(TimeSourceChannelType(), [] { return new StandInTimeSource(); });
    RegisterChannelType(DefinitionChannelType(), [] { return new StandInDefinitionChannel(); });
}

StandInEngine::~StandInEngine() {
    // Groups first, while the registry their channels leave is still there; modules last, when
    // no channel of theirs is left.
    for (int i = GetChannelGroupCount() - 1; i >= 0; --i) RemoveChannelGroup(i);
    EndRegistryChannel();
    manager.UnloadModules();
    if (globalEngine == this) globalEngine = nullptr;
}

Zem_ChannelGroup* StandInEngine::GetChannelGroup(int index) {
    return (index >= 0 && index < GetChannelGroupCount()) ? groups[static_cast<size_t>(index)]
                                                          : nullptr;
}

void StandInEngine::AddEventListener(Zem_Channel* channel, int event) {
    if (channel == nullptr) return;
    listeners[event].push_back(channel);
}

void StandInEngine::RemoveEventListener(Zem_Channel* channel, int event) {
    auto found = listeners.find(event);
    if (found == listeners.end()) return;
    auto& list = found->second;
    auto it = std::find(list.begin(), list.end(), channel);
    if (it == list.end()) return;
    // While events are dispatched, slots are only nulled so the running walk keeps its place.
    if (dispatchDepth > 0) {
        *it = nullptr;
    } else {
        list.erase(it);
    }
}

void StandInEngine::SendEvent(int event, uint64_t argument) {
    ++dispatchDepth;
    for (size_t i = 0;; ++i) {
        auto found = listeners.find(event);
        if (found == listeners.end() || i >= found->second.size()) break;
        if (Zem_Channel* channel = found->second[i]) channel->DoEvent(event, argument);
    }
    if (--dispatchDepth == 0) {
        for (auto& entry : listeners) {
            auto& list = entry.second;
            list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
        }
    }
}

int StandInEngine::GetListenerCount(int event) const {
    auto found = listeners.find(event);
    if (found == listeners.end()) return 0;
    return static_cast<int>(std::count_if(found->second.begin(), found->second.end(),
                                          [](Zem_Channel* c) { return c != nullptr; }));
}

void StandInEngine::SetApplicationPath(const char* path) {
    applicationPath = path ? path : "";
    while (applicationPath.size() > 1 && applicationPath.back() == kPathSeparator) {
        applicationPath.pop_back();
    }
}

int StandInEngine::AddChannelGroup(Zem_ChannelGroup* group) {
    for (size_t i = 0; i < groups.size(); ++i) {
        if (groups[i] == nullptr) {
            groups[i] = group;
            return static_cast<int>(i);
        }
    }
    groups.push_back(group);
    return GetChannelGroupCount() - 1;
}

int StandInEngine::FindChannelGroupIndex(const Zem_ChannelGroup* group) const {
    if (group == nullptr) return -1;
    auto found = std::find(groups.begin(), groups.end(), group);
    return found == groups.end() ? -1 : static_cast<int>(found - groups.begin());
}

void StandInEngine::RemoveChannelGroup(int index) {
    Zem_ChannelGroup* group = GetChannelGroup(index);
    if (group == nullptr) return;
    groups[static_cast<size_t>(index)] = nullptr;
    delete group;
}

void StandInEngine::SetEcho(bool on) {
    messageSinkA.SetEcho(on);
    messageSinkB.SetEcho(on);
    messageSinkC.SetEcho(on);
}
