// What the main window asks of the graph window. The main window turns every column selection into a call here; the
// graph (and printing, which also stops with StopBackgroundWork) plug in by replacing this object. The one that
// stands until then shows no graph: its commands stay disabled.
#pragma once

#include "viewer/text_view/big_viewer.h"

#include <QString>

namespace viewer {

class GraphLink {
public:
    virtual ~GraphLink() = default;

    /// Whether there is a graph window at all; the graph commands are enabled only then.
    virtual bool Available() const { return false; }
    /// Whether the graph window is shown; keeping the graph on top counts only then.
    virtual bool Shown() const { return false; }
    virtual void AddSelection(const Address& /*selection*/) {}
    virtual void RemoveSelection(const Address& /*selection*/) {}
    virtual void ChangingSelection(const Address& /*oldSelection*/, const Address& /*selection*/) {}
    /// After a selection change, when the graph is shown.
    virtual void SelectionChanged() {}
    /// Before a file is closed: stop filling and printing. Work that is lower on the stack is asked to stop, not
    /// waited for.
    virtual void StopWork() {}
    /// Nothing runs any more.
    virtual bool Idle() const { return true; }
    /// Another file or another array: the graph closes and forgets its series.
    virtual void CloseGraph() {}
    virtual void ResetGraph() {}
    virtual void SetFileCaption(const QString& /*caption*/) {}
    /// Another file opens: the graph's title and footer go.
    virtual void ClearTitles() {}
};

} // namespace viewer
