/** One open-source component shipped with the application. */
export interface Notice {
  name: string;
  version: string;
  /** Its licence, as an SPDX expression where the component gives one. */
  license: string;
}
