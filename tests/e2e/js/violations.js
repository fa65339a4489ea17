// A listener for the violations of the page's security policy, given the
// function that tells the driver of each; the driver adds it before the
// page loads, so the policy does not apply to it.
function listenForViolations(send) {
  addEventListener("securitypolicyviolation", e =>
    send(e.violatedDirective + " " + (e.blockedURI || "inline") + " " + (e.sample || ""))
  );
}
