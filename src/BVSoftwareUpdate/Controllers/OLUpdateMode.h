#pragma once

// Which application runs the update window: the web application starts a downloaded
// update at once; the add-in application first asks the user to quit PowerPoint.
enum class OLUpdateMode { dashboard, powerPoint };
