// An SVG drawing inserted into a page that already holds another drawing of
// the same genogram: both name their clip paths and markers after the same
// persons and lines, and a reference resolves to the first element of that
// name in the page, which may be hidden or drawn elsewhere.

const REFERENCE = /url\(\s*(['"]?)#([^'")]+)\1\s*\)/g;

/** Prefixes every id under `racine` (itself included) and every reference to one of them. */
export function renommerIdentifiants(racine: Element, prefixe: string): void {
  const elements = [racine, ...racine.querySelectorAll('*')];
  const noms = new Set<string>();
  for (const element of elements) {
    const id = element.getAttribute('id');
    if (id === null || id === '') continue;
    noms.add(id);
    element.setAttribute('id', prefixe + id);
  }
  if (noms.size === 0) return;
  for (const element of elements) {
    for (const attribut of [...element.attributes]) {
      const { name, value } = attribut;
      if ((name === 'href' || name === 'xlink:href') && value.startsWith('#') && noms.has(value.slice(1))) {
        element.setAttribute(name, `#${prefixe}${value.slice(1)}`);
      } else if (value.includes('url(')) {
        const renomme = value.replace(REFERENCE, (tout, guillemet: string, nom: string) =>
          noms.has(nom) ? `url(${guillemet}#${prefixe}${nom}${guillemet})` : tout,
        );
        if (renomme !== value) element.setAttribute(name, renomme);
      }
    }
  }
}
