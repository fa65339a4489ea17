// Notes the page's paint timings (first-paint...) as they are when it
// registers its service worker (Chromium's driver runs it before the
// page's own scripts). A browser's own error page has no workers.
function noteRegistration() {
  if (!globalThis.ServiceWorkerContainer) return;
  const register = ServiceWorkerContainer.prototype.register;
  ServiceWorkerContainer.prototype.register = function (...args) {
    globalThis.fibrePaintedAtRegistration = performance.getEntriesByType("paint").map(e => e.name);
    return register.apply(this, args);
  };
}
