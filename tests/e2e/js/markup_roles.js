// The role and the name that the markup gives each element the CSS
// selector finds, in document order (Firefox's driver looks for each under
// them through the accessibility locator). Given back as JSON.
function markupRoles(selector) {
  const roles = {SELECT: "listbox", OPTION: "option", OPTGROUP: "group", BUTTON: "button", DIALOG: "dialog"};
  return JSON.stringify(
    [...document.querySelectorAll(selector)].map(e => [
      e.getAttribute("role") || roles[e.tagName],
      e.getAttribute("aria-label") || (document.getElementById(e.getAttribute("aria-labelledby")) || e).textContent
    ])
  );
}
