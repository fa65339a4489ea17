// WebKit's protocol has no console to read and runs nothing before the
// page's own scripts: from the first look on, what the page throws and each
// violation of its security policy (violations.js, run in the same script)
// is kept in the page, and taken at each look after.
/* global listenForViolations */
function takeErrors() {
  if (!window.fibreErrors) {
    const errors = (window.fibreErrors = []);
    addEventListener("error", e => errors.push("threw: " + e.message));
    addEventListener("unhandledrejection", e => errors.push("threw: " + e.reason));
    listenForViolations(v => errors.push("a violation of its security policy: " + v));
  }
  return window.fibreErrors.splice(0);
}
