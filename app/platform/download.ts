// The one way the application hands a file to the user: the native save
// dialog inside the desktop shell (its web view does nothing useful with a
// page download), a download everywhere else.
import { isDesktopShell, saveFileWithDialog } from './shell';

export interface FileToSave {
  /** The name proposed, with its extension (the dialog's filter lists that type). */
  name: string;
  /** A blob (a drawn picture) goes to a download as it is, without a copy. */
  content: string | Uint8Array | Blob;
  /** The type of the download in a browser, `text/plain;charset=utf-8` for instance. */
  mimeType: string;
  /** The name of the dialog's filter, already translated. */
  filterName: string;
}

/**
 * Offers `file` to the user. Resolves true once it is written (in a browser,
 * once the download is handed over) and false when the user cancels the
 * dialog; a failed write rejects with the system's message.
 */
export function saveFile(file: FileToSave): Promise<boolean> {
  if (isDesktopShell()) return saveInShell(file);
  offerDownload(file.name, file.content, file.mimeType);
  return Promise.resolve(true);
}

async function saveInShell({ name, content, filterName }: FileToSave): Promise<boolean> {
  const bytes = content instanceof Blob ? new Uint8Array(await content.arrayBuffer()) : content;
  return saveFileWithDialog(name, bytes, filterName);
}

function offerDownload(fileName: string, content: string | Uint8Array | Blob, mimeType: string): void {
  // A view on a larger buffer would bring the rest of the buffer along.
  const blob =
    content instanceof Blob && content.type === mimeType
      ? content
      : new Blob([content instanceof Uint8Array ? content.slice() : content], { type: mimeType });
  const url = URL.createObjectURL(blob);
  try {
    const link = document.createElement('a');
    link.href = url;
    link.download = fileName;
    link.rel = 'noopener';
    link.style.display = 'none';
    // Some engines ignore a click on a link that is not in the document.
    document.body.appendChild(link);
    try {
      link.click();
    } finally {
      link.remove();
    }
  } finally {
    // The click has handed the blob to the download by the next task; revoking
    // in the same task can cancel it in some web views.
    setTimeout(() => URL.revokeObjectURL(url), 0);
  }
}
