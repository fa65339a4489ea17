// What axe-core, put into the page before, finds against the WCAG tags
// given: [rule, impact, [element's selector]] for each violation.
/* global axe */
function axeViolations(tags) {
  return axe
    .run(document, {runOnly: {type: "tag", values: tags}, resultTypes: ["violations"]})
    .then(r => r.violations.map(v => [v.id, v.impact, v.nodes.map(n => n.target.join(" "))]));
}
