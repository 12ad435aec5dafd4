#pragma once

#include <memory>

#include <windows.h>

#include <norvo/embedding.h>

namespace norvo::host {

struct Project;

/** @brief Owns the embedding library's view controller, which owns the engine. */
class ViewController
{
public:
    // Starts an engine for the project and a view of width × height physical
    // pixels; none, with a line on standard error, when either cannot be made.
    static std::unique_ptr<ViewController> create(int width, int height, const Project& project);
    ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    NorvoEngineRef engine() const;
    NorvoViewRef view() const;
    HWND nativeWindow() const;

    // Offers a top-level window message to the view; true with `result` set
    // when the view handled it.
    bool handleTopLevelWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                     LRESULT& result) const;
    void forceRedraw() const;

private:
    explicit ViewController(NorvoViewControllerRef controller) : m_controller(controller) {}

    NorvoViewControllerRef m_controller;
};

} // namespace norvo::host
