// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';

import { trapFocus } from './trapFocus';

afterEach(() => {
  document.body.innerHTML = '';
});

function setUp(inner: string) {
  document.body.innerHTML = `<button id="before">avant</button><div id="dialog">${inner}</div>`;
  const before = document.getElementById('before')!;
  before.focus();
  return { before, dialog: document.getElementById('dialog')! };
}

const press = (key: string, shiftKey = false) =>
  window.dispatchEvent(new KeyboardEvent('keydown', { key, shiftKey, cancelable: true }));

describe('trapFocus', () => {
  it('wraps Tab and Shift+Tab inside the dialog, skipping disabled and hidden controls', () => {
    const { dialog } = setUp(
      '<input id="a"><button disabled>x</button><span hidden><button>y</button></span><a href="#" id="b">b</a><button id="c">c</button>',
    );
    const remove = trapFocus(dialog);
    expect(document.activeElement).toBe(dialog);
    press('Tab');
    expect(document.activeElement?.id).toBe('a');
    press('Tab', true);
    expect(document.activeElement?.id).toBe('c');
    press('Tab');
    expect(document.activeElement?.id).toBe('a');
    press('Tab');
    expect(document.activeElement?.id).toBe('b');
    remove();
  });

  it('keeps the focus on a dialog without controls, calls Escape, and gives the focus back', () => {
    const { before, dialog } = setUp('<p>texte</p>');
    const onEscape = vi.fn();
    const remove = trapFocus(dialog, onEscape);
    press('Tab');
    expect(document.activeElement).toBe(dialog);
    press('Escape');
    expect(onEscape).toHaveBeenCalledOnce();
    remove();
    expect(document.activeElement).toBe(before);
  });
});
